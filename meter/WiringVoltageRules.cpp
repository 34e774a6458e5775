// SPDX-License-Identifier: GPL-3.0-or-later
// The voltage rules of the wiring check: missing phase, PT ratio, line/phase ratio, unbalance.

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <tuple>
#include <vector>

#include "meter/VoltageUnbalance.h"
#include "meter/WiringRules.h"

namespace meter::wiring {

namespace {

struct Share {
    int index;
    double share;
};

// Each value of `bits` over the mean of the others: a finding for each below `limit`, or one
// for the lowest when none is; one for the meter when every value is 0. Returns the indexes
// found missing as bits.
std::uint8_t FindMissing(Context& c, const double (&values)[3], std::uint8_t bits, double limit,
                         Figure figure, Advice advice, Subject (*subjectOf)(int),
                         Subject (*suspectOf)(int)) {
    std::vector<Share> shares;
    for (int n = 0; n < 3; ++n) {
        if (!Has(bits, n)) {
            continue;
        }
        double others = 0.0;
        for (int m = 0; m < 3; ++m) {
            if (m != n && Has(bits, m)) {
                others += values[m];
            }
        }
        others /= Count(bits) - 1;
        // Others all 0: this is the one that still has something.
        if (others > 0.0) {
            shares.push_back({n, values[n] / others});
        }
    }
    if (shares.empty()) {
        c.Add({WiringCheck::MissingPhase, Subject::Meter, Verdict::Fault, figure, 0.0, limit,
               std::nullopt, advice, Subject::Meter});
        return bits;
    }
    std::uint8_t below = 0;
    for (const Share& x : shares) {
        if (x.share < limit) {
            below |= static_cast<std::uint8_t>(1u << x.index);
            c.Add({WiringCheck::MissingPhase, subjectOf(x.index), Verdict::Fault, figure, x.share,
                   limit, std::nullopt, advice, suspectOf(x.index)});
        }
    }
    if (below == 0) {
        const Share lowest =
            *std::min_element(shares.begin(), shares.end(),
                              [](const Share& x, const Share& y) { return x.share < y.share; });
        c.Add({WiringCheck::MissingPhase, subjectOf(lowest.index), Verdict::Ok, figure,
               lowest.share, limit, std::nullopt, Advice::None, Subject::Meter});
    }
    return below;
}

// A three-wire meter measures A and C against B: a line voltage of AB or BC near 0 is the
// lead of A or C gone; CA has no terminal of its own.
Subject ThreeWireSuspect(int pair) {
    return pair == 0 ? Subject::A : pair == 1 ? Subject::C : Subject::CA;
}

// The upper median of the values, or nullopt for none.
std::optional<double> Median(std::vector<double> values) {
    if (values.empty()) {
        return std::nullopt;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

void MissingVoltage(Context& c) {
    const Shape& s = c.shape;
    const double limit = c.settings.missingVoltageShare;
    if (Count(s.phaseVolts) >= 2) {
        double volts[3];
        for (int p = 0; p < 3; ++p) {
            volts[p] = c.view.phase[p].volts.v;
        }
        c.missingVolts = FindMissing(c, volts, s.phaseVolts, limit, Figure::VoltageShare,
                                     Advice::CheckVoltageLead, PhaseSubject, PhaseSubject);
        for (int p = 0; p < 3; ++p) {
            if (Has(c.missingVolts, p)) {
                c.voltageSuspect = PhaseSubject(p);
            }
        }
    } else if (s.phaseVolts == 0 && s.lineVolts == 0b111) {
        double lines[3];
        for (int n = 0; n < 3; ++n) {
            lines[n] = c.view.line[n].v;
        }
        c.missingLines = FindMissing(c, lines, s.lineVolts, limit, Figure::VoltageShare,
                                     Advice::CheckVoltageLead, PairSubject, ThreeWireSuspect);
        for (int n = 0; n < 3; ++n) {
            if (Has(c.missingLines, n)) {
                c.voltageSuspect = ThreeWireSuspect(n);
            }
        }
    }
    if (c.missingVolts != 0 || c.missingLines != 0) {
        c.voltageLeadsWrong = true;
    }
}

void MissingCurrent(Context& c) {
    if (Count(c.shape.currents) < 2) {
        return;
    }
    if (c.lightLoad) {
        c.AddLightLoad(WiringCheck::MissingPhase);
        return;
    }
    // Against the CT's rated secondary: a real current, however small beside the others, is
    // the load's or the CT ratio's, not an open circuit.
    const double none = c.NoCurrentAmps();
    const double small = c.JudgedAmps();
    int lowest = -1;
    bool flagged = false;
    for (int p = 0; p < 3; ++p) {
        if (!Has(c.shape.currents, p)) {
            continue;
        }
        const double amps = c.Secondary(p);
        if (amps < none) {
            c.missingAmps |= static_cast<std::uint8_t>(1u << p);
            c.Add({WiringCheck::MissingPhase, PhaseSubject(p), Verdict::Fault,
                   Figure::SecondaryAmps, amps, none, std::nullopt, Advice::CheckCurrentCircuit,
                   PhaseSubject(p)});
            flagged = true;
        } else if (amps < small) {
            c.Add({WiringCheck::MissingPhase, PhaseSubject(p), Verdict::Attention,
                   Figure::SecondaryAmps, amps, small, std::nullopt, Advice::LowCurrent,
                   PhaseSubject(p)});
            flagged = true;
        }
        if (lowest < 0 || amps < c.Secondary(lowest)) {
            lowest = p;
        }
    }
    if (!flagged) {
        c.Add({WiringCheck::MissingPhase, PhaseSubject(lowest), Verdict::Ok, Figure::SecondaryAmps,
               c.Secondary(lowest), small, std::nullopt, Advice::None, Subject::Meter});
    }
}

namespace {

// The standard (or nominal) line voltage nearest a primary voltage, and how far it is off.
struct Nearest {
    double reference = 0.0;  // as the figure is compared: a phase voltage's at 1/sqrt(3)
    double line = 0.0;       // the line value
    double deviation = std::numeric_limits<double>::infinity();
};

Nearest NearestOf(double volts, bool phase, const std::vector<double>& lines) {
    Nearest best;
    for (const double line : lines) {
        const double reference = phase ? line / std::numbers::sqrt3 : line;
        const double deviation = std::abs(volts / reference - 1.0);
        if (deviation < best.deviation) {
            best = {reference, line, deviation};
        }
    }
    return best;
}

// The PT setting's factor that brings the voltage within tolerance of a reference: the slips
// of a decade, or of a phase value taken for a line value.
std::optional<PtFit> FitOf(double volts, bool phase, const std::vector<double>& lines,
                           double tolerance) {
    const double root3 = std::numbers::sqrt3;
    for (const double factor : {10.0, 0.1, 100.0, 0.01, 1000.0, 0.001, root3, 1.0 / root3}) {
        const Nearest nearest = NearestOf(volts * factor, phase, lines);
        if (nearest.deviation <= tolerance) {
            return PtFit{factor, nearest.line};
        }
    }
    return std::nullopt;
}

}  // namespace

void PtRatio(Context& c) {
    const Shape& s = c.shape;
    // One voltage for a mode, whatever the values: the phases where the mode has them
    // (their size does not depend on the leads' polarity), else the line voltages.
    std::vector<double> volts;
    const bool phase = s.phaseVolts != 0;
    for (int n = 0; n < 3; ++n) {
        if (phase) {
            if (Has(s.phaseVolts, n) && !Has(c.missingVolts, n) && c.view.phase[n].volts.v > 0.0) {
                volts.push_back(c.view.phase[n].volts.v);
            }
        } else if (Has(s.lineVolts, n) && !Has(c.missingLines, n) && !Has(c.reversedLines, n) &&
                   c.view.line[n].v > 0.0) {
            volts.push_back(c.view.line[n].v);
        }
    }
    const bool nominal = c.settings.nominalVolts > 0.0;
    const std::vector<double> references =
        nominal ? std::vector<double>{c.settings.nominalVolts} : c.settings.standardVolts;
    const std::optional<double> median = Median(volts);
    if (!median || references.empty()) {
        c.Add({WiringCheck::PtRatio, Subject::Meter, Verdict::Unknown, Figure::PrimaryVolts, 0.0,
               std::nullopt, std::nullopt, Advice::FixVoltageFirst, c.voltageSuspect});
        return;
    }
    const double tolerance = c.settings.ptTolerance;
    const Nearest nearest = NearestOf(*median, phase, references);
    const bool ok = nearest.deviation <= tolerance;
    WiringFinding finding{WiringCheck::PtRatio,
                          Subject::Meter,
                          ok ? Verdict::Ok : Verdict::Fault,
                          Figure::PrimaryVolts,
                          *median,
                          nearest.reference * (1.0 - tolerance),
                          nearest.reference * (1.0 + tolerance),
                          ok ? Advice::None : Advice::CheckPtSetting,
                          Subject::Meter};
    if (!ok) {
        finding.fit = FitOf(*median, phase, references, tolerance);
    }
    c.Add(finding);
}

void LinePhaseRatio(Context& c) {
    const double root3 = std::numbers::sqrt3;
    const double low = root3 * (1.0 - c.settings.linePhaseTolerance);
    const double high = root3 * (1.0 + c.settings.linePhaseTolerance);
    struct Pair {
        double ratio = 0.0;
        bool nearOne = false;
        bool fault = false;
        bool judged = false;
    } pairs[3];
    for (int n = 0; n < 3; ++n) {
        const int p = FirstOf(n);
        const int q = SecondOf(n);
        const double mean = (c.view.phase[p].volts.v + c.view.phase[q].volts.v) / 2.0;
        pairs[n].ratio = mean > 0.0 ? c.view.line[n].v / mean : 0.0;
        pairs[n].judged = !Has(c.missingVolts, p) && !Has(c.missingVolts, q) && mean > 0.0;
        if (pairs[n].judged && (pairs[n].ratio < low || pairs[n].ratio > high)) {
            pairs[n].fault = true;
            pairs[n].nearOne = std::abs(pairs[n].ratio - 1.0) <= c.settings.nearOneBand;
        }
    }
    // Two pairs near 1.0 that share a phase: that phase's lead is the reversed one.
    for (int p = 0; p < 3; ++p) {
        const int before = (p + 2) % 3;  // the pair ending at p: CA for A
        if (pairs[p].nearOne && pairs[before].nearOne) {
            c.reversedVolts |= static_cast<std::uint8_t>(1u << p);
        }
    }
    for (int n = 0; n < 3; ++n) {
        const Pair& pair = pairs[n];
        if (!pair.judged) {
            c.Add({WiringCheck::LinePhaseRatio, PairSubject(n), Verdict::Unknown,
                   Figure::LinePhaseRatio, pair.ratio, low, high, Advice::FixVoltageFirst,
                   c.voltageSuspect});
            continue;
        }
        if (!pair.fault) {
            c.Add({WiringCheck::LinePhaseRatio, PairSubject(n), Verdict::Ok, Figure::LinePhaseRatio,
                   pair.ratio, low, high, Advice::None, Subject::Meter});
            continue;
        }
        Subject suspect = PairSubject(n);
        for (const int p : {FirstOf(n), SecondOf(n)}) {
            if (Has(c.reversedVolts, p)) {
                suspect = PhaseSubject(p);
            }
        }
        c.Add({WiringCheck::LinePhaseRatio, PairSubject(n), Verdict::Fault, Figure::LinePhaseRatio,
               pair.ratio, low, high,
               pair.nearOne ? Advice::VoltageLeadReversed : Advice::CheckVoltageLeads, suspect});
        c.voltageLeadsWrong = true;
        c.voltageSuspect = suspect;
    }
}

void ThreeWireLeads(Context& c) {
    if (c.missingLines != 0) {
        return;
    }
    const Band band = c.settings.reversedLeadRatio;
    for (int n = 0; n < 3; ++n) {
        const double line = c.view.line[n].v;
        double others = 0.0;
        bool within = true;
        for (int m = 0; m < 3; ++m) {
            if (m == n) {
                continue;
            }
            const double other = c.view.line[m].v;
            const double ratio = other > 0.0 ? line / other : 0.0;
            within = within && ratio >= band.low && ratio <= band.high;
            others += other / 2.0;
        }
        if (!within) {
            continue;
        }
        // A reversed lead of A or C stretches CA to sqrt(3) x the others, and turns its
        // element round as a reversed CT would: the total Q says which (A's makes it
        // negative, C's positive) while current flows.
        Subject suspect = PairSubject(n);
        if (n == 2 && !c.lightLoad && c.missingAmps == 0 && c.view.totalVars.v != 0.0) {
            suspect = c.view.totalVars.v < 0.0 ? Subject::A : Subject::C;
        }
        c.reversedLines |= static_cast<std::uint8_t>(1u << n);
        c.voltageLeadsWrong = true;
        c.voltageSuspect = suspect;
        c.Add({WiringCheck::VoltageUnbalance, PairSubject(n), Verdict::Fault, Figure::VoltageShare,
               line / others, std::nullopt, band.low, Advice::VoltageLeadReversed, suspect});
    }
}

void VoltageUnbalance(Context& c) {
    const double ab = c.view.line[0].v;
    const double bc = c.view.line[1].v;
    const double ca = c.view.line[2].v;
    const double negative = NegativeSequenceRatio(ab, bc, ca);
    const double nema = NemaUnbalance(ab, bc, ca);
    if (c.voltageLeadsWrong) {
        // Line voltages from a missing or misplaced lead say nothing about the supply.
        for (const auto& [figure, value, limit] :
             {std::tuple{Figure::NegativeSequence, negative, c.settings.negativeSequenceLimit},
              std::tuple{Figure::NemaUnbalance, nema, c.settings.nemaLimit}}) {
            c.Add({WiringCheck::VoltageUnbalance, Subject::Meter, Verdict::Unknown, figure, value,
                   std::nullopt, limit, Advice::FixVoltageFirst, c.voltageSuspect});
        }
        return;
    }
    // The line furthest from the mean is the one to look at.
    const double mean = (ab + bc + ca) / 3.0;
    int furthest = 0;
    for (int n = 1; n < 3; ++n) {
        if (std::abs(c.view.line[n].v - mean) > std::abs(c.view.line[furthest].v - mean)) {
            furthest = n;
        }
    }
    const bool negativeHigh = negative > c.settings.negativeSequenceLimit;
    const bool nemaHigh = nema > c.settings.nemaLimit;
    c.Add({WiringCheck::VoltageUnbalance, Subject::Meter,
           negativeHigh ? Verdict::Attention : Verdict::Ok, Figure::NegativeSequence, negative,
           std::nullopt, c.settings.negativeSequenceLimit,
           negativeHigh ? Advice::SupplyUnbalanced : Advice::None,
           negativeHigh ? PairSubject(furthest) : Subject::Meter});
    c.Add({WiringCheck::VoltageUnbalance, PairSubject(furthest),
           nemaHigh ? Verdict::Fault : Verdict::Ok, Figure::NemaUnbalance, nema, std::nullopt,
           c.settings.nemaLimit, nemaHigh ? Advice::SupplyUnbalanced : Advice::None,
           nemaHigh ? PairSubject(furthest) : Subject::Meter});
}

}  // namespace meter::wiring
