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
    double amps[3];
    for (int p = 0; p < 3; ++p) {
        amps[p] = c.view.phase[p].amps.v;
    }
    c.missingAmps =
        FindMissing(c, amps, c.shape.currents, c.settings.missingCurrentShare, Figure::CurrentShare,
                    Advice::CheckCurrentCircuit, PhaseSubject, PhaseSubject);
}

void PtRatio(Context& c) {
    const Shape& s = c.shape;
    struct Candidate {
        double volts;
        bool phase;
    };
    std::vector<double> phases;
    std::vector<double> lines;
    for (int n = 0; n < 3; ++n) {
        if (Has(s.phaseVolts, n) && !Has(c.missingVolts, n) && c.view.phase[n].volts.v > 0.0) {
            phases.push_back(c.view.phase[n].volts.v);
        }
        const bool pairMissing = Has(c.missingVolts, FirstOf(n)) ||
                                 Has(c.missingVolts, SecondOf(n)) || Has(c.missingLines, n);
        // Two phases in opposition make no three-phase line voltage.
        if (s.threePhase && Has(s.lineVolts, n) && !pairMissing && c.view.line[n].v > 0.0) {
            lines.push_back(c.view.line[n].v);
        }
    }
    std::vector<Candidate> candidates;
    if (const auto median = Median(phases)) {
        candidates.push_back({*median, true});
    }
    if (const auto median = Median(lines)) {
        candidates.push_back({*median, false});
    }
    const bool nominal = c.settings.nominalVolts > 0.0;
    const std::vector<double> references =
        nominal ? std::vector<double>{c.settings.nominalVolts} : c.settings.standardVolts;
    const double tolerance = c.settings.ptTolerance;
    if (candidates.empty() || references.empty()) {
        c.Add({WiringCheck::PtRatio, Subject::Meter, Verdict::Unknown, Figure::PrimaryVolts, 0.0,
               std::nullopt, std::nullopt, Advice::FixVoltageFirst, c.voltageSuspect});
        return;
    }
    // The voltage and reference that agree best. A standard is a line value, met by a phase
    // voltage at its 1/sqrt(3); the entered nominal is met by either as it stands.
    Candidate best = candidates.front();
    double bestReference = references.front();
    double bestDeviation = std::numeric_limits<double>::infinity();
    for (const Candidate& candidate : candidates) {
        for (const double line : references) {
            const double reference =
                candidate.phase && !nominal ? line / std::numbers::sqrt3 : line;
            const double deviation = std::abs(candidate.volts / reference - 1.0);
            if (deviation < bestDeviation) {
                bestDeviation = deviation;
                best = candidate;
                bestReference = reference;
            }
        }
    }
    const bool ok = bestDeviation <= tolerance;
    c.Add({WiringCheck::PtRatio, Subject::Meter, ok ? Verdict::Ok : Verdict::Fault,
           Figure::PrimaryVolts, best.volts, bestReference * (1.0 - tolerance),
           bestReference * (1.0 + tolerance), ok ? Advice::None : Advice::CheckPtSetting,
           Subject::Meter});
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
