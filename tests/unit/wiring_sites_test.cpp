// SPDX-License-Identifier: GPL-3.0-or-later
// Sites an engineer meets, built by hand from the phasors at the meter's terminals and read as
// a four-wire and a three-wire meter would show them: ordinary low-PF and capacitive loads,
// small currents, other voltage levels, and the CT and lead faults a rule must tell apart from
// them. Each row names every check that says 注意 or 异常 (with its advice and the phase it
// points at) and every check that says 无法判断; the rest must say 正常.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "meter/MeterMap.h"
#include "meter/Reading.h"
#include "meter/WiringCheck.h"
#include "tests/support/HandReading.h"
#include "words/WiringWords.h"

namespace {

using meter::Advice;
using meter::Subject;
using meter::Verdict;
using meter::WiringCheck;
using Phasor = std::complex<double>;

constexpr double kPi = std::numbers::pi;
constexpr std::uint8_t kFourWire = 0;   // 3p4w-unbalanced
constexpr std::uint8_t kThreeWire = 2;  // 3p3w-unbalanced

// One phase's load: the secondary current at the meter and its power factor.
struct Load {
    double amps = 4.0;
    double pf = 0.9;
    bool leading = false;
};

Load Lagging(double amps, double pf) {
    return {amps, pf, false};
}
Load Leading(double amps, double pf) {
    return {amps, pf, true};
}

enum class Rotation { None, Abc, Acb };

// A site at the meter's secondary terminals and what is wrong with its wiring.
struct Site {
    Load load[3] = {{}, {}, {}};
    double phaseVolts = 230.0;
    std::uint16_t pt = 1;
    std::uint16_t ct = 1;
    bool exporting = false;
    std::uint8_t ctReversed = 0;  // bits: A 1, B 2, C 4
    int swapFirst = -1;           // the CTs of two phases on each other's inputs
    int swapSecond = -1;
    Rotation rotation = Rotation::None;  // A→B→C: A's CT on B's input, B's on C's, C's on A's
    std::uint8_t leadReversed = 0;       // voltage leads reversed at the meter
    // The check's settings.
    double ratedSecondary = 5.0;
    double nominalVolts = 0.0;
};

Site Balanced(Load load) {
    Site site;
    for (Load& l : site.load) {
        l = load;
    }
    return site;
}

// The terminals of `site` on a meter of `system`: three-wire, A and C against B, phase B's
// current what A's and C's leave.
struct Terminals {
    Phasor volts[3];
    Phasor amps[3];
};

Terminals TerminalsOf(const Site& site, bool threeWire) {
    Terminals t;
    for (int p = 0; p < 3; ++p) {
        const double angle = -2.0 * kPi / 3.0 * p;
        const Load& l = site.load[p];
        const double lag = std::acos(l.pf) * (l.leading ? -1.0 : 1.0);
        t.volts[p] = std::polar(site.phaseVolts, angle);
        t.amps[p] = std::polar(l.amps, angle - lag) * (site.exporting ? -1.0 : 1.0);
    }
    if (threeWire) {
        t.amps[1] = -(t.amps[0] + t.amps[2]);
    }
    if (site.swapFirst >= 0) {
        std::swap(t.amps[site.swapFirst], t.amps[site.swapSecond]);
    }
    if (site.rotation != Rotation::None) {
        const Phasor a = t.amps[0];
        const Phasor b = t.amps[1];
        const Phasor c = t.amps[2];
        // A→B→C: B's input carries A's current; A→C→B: C's input carries A's.
        t.amps[0] = site.rotation == Rotation::Abc ? c : b;
        t.amps[1] = site.rotation == Rotation::Abc ? a : c;
        t.amps[2] = site.rotation == Rotation::Abc ? b : a;
    }
    for (int p = 0; p < 3; ++p) {
        if (site.ctReversed >> p & 1u) {
            t.amps[p] = -t.amps[p];
        }
    }
    const Phasor b = t.volts[1];
    for (int p = 0; p < 3; ++p) {
        if (site.leadReversed >> p & 1u) {
            // Three-wire: the lead of A (or C) against B's.
            t.volts[p] = threeWire ? 2.0 * b - t.volts[p] : -t.volts[p];
        }
    }
    return t;
}

// What the meter shows: the primary values (times PT and CT) of its own sums and products.
meter::Reading ReadingOf(const Site& site, bool threeWire) {
    const Terminals t = TerminalsOf(site, threeWire);
    meter::Reading r = Blank(threeWire ? kThreeWire : kFourWire, site.pt, site.ct);
    const double pt = site.pt;
    const double ct = site.ct;
    const char* names[3] = {"a", "b", "c"};
    Phasor total;
    double totalVa = 0.0;
    const auto line = [&](const char* key, Phasor v) { Set(r, key, std::abs(v) * pt); };
    line("line_voltage_ab", t.volts[0] - t.volts[1]);
    line("line_voltage_bc", t.volts[1] - t.volts[2]);
    line("line_voltage_ca", t.volts[2] - t.volts[0]);
    if (threeWire) {
        Set(r, "current_a", std::abs(t.amps[0]) * ct);
        Set(r, "current_b", std::abs(t.amps[0] + t.amps[2]) * ct);
        Set(r, "current_c", std::abs(t.amps[2]) * ct);
        total = (t.volts[0] - t.volts[1]) * std::conj(t.amps[0]) +
                (t.volts[2] - t.volts[1]) * std::conj(t.amps[2]);
        totalVa = std::abs(total);
    } else {
        for (int p = 0; p < 3; ++p) {
            const std::string n = names[p];
            const Phasor s = t.volts[p] * std::conj(t.amps[p]);
            const double va = std::abs(t.volts[p]) * std::abs(t.amps[p]);
            Set(r, "voltage_" + n, std::abs(t.volts[p]) * pt);
            Set(r, "current_" + n, std::abs(t.amps[p]) * ct);
            Set(r, "active_power_" + n, s.real() * pt * ct);
            Set(r, "reactive_power_" + n, s.imag() * pt * ct);
            Set(r, "apparent_power_" + n, va * pt * ct);
            Set(r, "power_factor_" + n, va > 0.0 ? s.real() / va : 1.0);
            total += s;
            totalVa += va;
        }
    }
    Set(r, "active_power_total", total.real() * pt * ct);
    Set(r, "reactive_power_total", total.imag() * pt * ct);
    Set(r, "apparent_power_total", totalVa * pt * ct);
    Set(r, "power_factor_total", totalVa > 0.0 ? total.real() / totalVa : 1.0);
    Set(r, "frequency", 50.0);
    return r;
}

struct Flag {
    WiringCheck check;
    Verdict verdict;
    Advice advice;
    Subject suspect;
};

// What one wiring family says of a site: every check flagged, every check that cannot tell.
struct Expect {
    std::vector<Flag> flagged;
    std::vector<WiringCheck> unknown;
};

struct Row {
    const char* name;
    Site site;
    std::optional<Expect> fourWire;  // nullopt: the site makes no sense on the family
    std::optional<Expect> threeWire;
};

Flag Polarity(Verdict verdict, Advice advice, Subject suspect) {
    return {WiringCheck::CtPolarity, verdict, advice, suspect};
}
Flag Wrong(Verdict verdict, Advice advice, Subject suspect) {
    return {WiringCheck::WrongPhase, verdict, advice, suspect};
}

const Flag kExport = Polarity(Verdict::Attention, Advice::ExportOrAllCtsReversed, Subject::Meter);
const Flag kLowPf = Wrong(Verdict::Attention, Advice::LowPowerFactorLoad, Subject::Meter);
const Flag kCapacitive = Wrong(Verdict::Attention, Advice::CapacitiveOrCtsRotated, Subject::Meter);
const Expect kClean = {};

Site With(Site site, void (*change)(Site&)) {
    change(site);
    return site;
}

std::vector<Row> Rows() {
    const Site normal = Balanced(Lagging(4.0, 0.9));
    const Site motor = Balanced(Lagging(4.0, 0.5));
    const std::vector<WiringCheck> voltageBlocked = {WiringCheck::CtPolarity,
                                                     WiringCheck::WrongPhase};
    std::vector<Row> rows = {
        {"a clean site", normal, kClean, kClean},
        // A motor: the same low PF lagging on every phase is the load's.
        {"balanced load at PF 0.5 lagging", motor, Expect{{kLowPf}, {}}, kClean},
        {"PF 0.5 with the CT of B reversed", With(motor, [](Site& s) { s.ctReversed = 0b010; }),
         Expect{{Polarity(Verdict::Fault, Advice::CtReversed, Subject::B), kLowPf}, {}},
         std::nullopt},
        {"the CTs of B and C reversed", With(normal, [](Site& s) { s.ctReversed = 0b110; }),
         Expect{{Polarity(Verdict::Fault, Advice::CtReversed, Subject::BC)}, {}}, std::nullopt},
        // Three-wire, 4 to 6.5 A flowing: the phase powers cancel, the currents do not.
        {"CT of A reversed and the CTs of A and C swapped",
         With(Balanced(Lagging(5.0, 0.9)),
              [](Site& s) {
                  s.swapFirst = 0;
                  s.swapSecond = 2;
                  s.ctReversed = 0b001;
              }),
         Expect{{Polarity(Verdict::Fault, Advice::CtReversed, Subject::C),
                 Wrong(Verdict::Attention, Advice::CurrentOnWrongPhase, Subject::A)},
                {}},
         Expect{{Polarity(Verdict::Fault, Advice::CtReversed, Subject::C)}, {}}},
        // Uca 690 V against 398 V: the lead of A reversed at the meter.
        {"voltage lead of A reversed", With(normal, [](Site& s) { s.leadReversed = 0b001; }),
         Expect{{{WiringCheck::LinePhaseRatio, Verdict::Fault, Advice::VoltageLeadReversed,
                  Subject::A}},
                {WiringCheck::VoltageUnbalance, WiringCheck::CtPolarity, WiringCheck::WrongPhase}},
         Expect{{{WiringCheck::VoltageUnbalance, Verdict::Fault, Advice::VoltageLeadReversed,
                  Subject::A}},
                voltageBlocked}},
        {"voltage lead of C reversed", With(normal, [](Site& s) { s.leadReversed = 0b100; }),
         Expect{{{WiringCheck::LinePhaseRatio, Verdict::Fault, Advice::VoltageLeadReversed,
                  Subject::C}},
                {WiringCheck::VoltageUnbalance, WiringCheck::CtPolarity, WiringCheck::WrongPhase}},
         Expect{{{WiringCheck::VoltageUnbalance, Verdict::Fault, Advice::VoltageLeadReversed,
                  Subject::C}},
                voltageBlocked}},
        {"export", With(normal, [](Site& s) { s.exporting = true; }), Expect{{kExport}, {}},
         Expect{{kExport}, {}}},
        // Standard voltages through a 100 V PT.
        {"3 kV", With(normal, [](Site& s) { s.phaseVolts = 100.0 / std::sqrt(3.0), s.pt = 30; }),
         kClean, kClean},
        {"66 kV", With(normal, [](Site& s) { s.phaseVolts = 100.0 / std::sqrt(3.0), s.pt = 660; }),
         kClean, kClean},
        {"110 kV",
         With(normal, [](Site& s) { s.phaseVolts = 100.0 / std::sqrt(3.0), s.pt = 1100; }), kClean,
         kClean},
        {"10 kV with the PT set ten times too small",
         With(normal, [](Site& s) { s.phaseVolts = 100.0 / std::sqrt(3.0), s.pt = 10; }),
         Expect{{{WiringCheck::PtRatio, Verdict::Fault, Advice::CheckPtSetting, Subject::Meter}},
                {}},
         Expect{{{WiringCheck::PtRatio, Verdict::Fault, Advice::CheckPtSetting, Subject::Meter}},
                {}}},
        // 4 % of a 5 A CT is a real current: the load's, or the CT ratio's.
        {"0.2 A on C with A and B loaded", With(normal, [](Site& s) { s.load[2].amps = 0.2; }),
         Expect{{{WiringCheck::MissingPhase, Verdict::Attention, Advice::LowCurrent, Subject::C}},
                {}},
         Expect{{{WiringCheck::MissingPhase, Verdict::Attention, Advice::LowCurrent, Subject::C}},
                {}}},
        {"0.04 A on C: nothing flows", With(normal, [](Site& s) { s.load[2].amps = 0.04; }),
         Expect{
             {{WiringCheck::MissingPhase, Verdict::Fault, Advice::CheckCurrentCircuit, Subject::C}},
             voltageBlocked},
         Expect{
             {{WiringCheck::MissingPhase, Verdict::Fault, Advice::CheckCurrentCircuit, Subject::C}},
             voltageBlocked}},
        // 30 % of the rated secondary, 931 W: judged.
        {"1.5 A a phase", Balanced(Lagging(1.5, 0.9)), kClean, kClean},
    };
    // Every CT one phase on, at the PFs of a resistive, an ordinary and a motor load: the
    // meter sees a load of another PF, all phases alike, so 注意 at most.
    const struct {
        Rotation rotation;
        double pf;
        std::vector<Flag> flagged;
        const char* name;
    } rotations[] = {
        // -0.5 on every phase, Q < 0: an export of a PF 0.5 load.
        {Rotation::Abc, 1.0, {kExport, kLowPf}, "CTs rotated A→B→C, PF 1"},
        // 0.12 leading on every phase.
        {Rotation::Abc, 0.8, {kCapacitive}, "CTs rotated A→B→C, PF 0.8 lagging"},
        // 0.5 leading on every phase: a capacitive load as far as the meter can tell.
        {Rotation::Abc, 0.5, {kCapacitive}, "CTs rotated A→B→C, PF 0.5 lagging"},
        // -0.5 on every phase, Q > 0.
        {Rotation::Acb, 1.0, {kExport, kCapacitive}, "CTs rotated A→C→B, PF 1"},
        // -0.92 on every phase.
        {Rotation::Acb, 0.8, {kExport}, "CTs rotated A→C→B, PF 0.8 lagging"},
        // -1 on every phase.
        {Rotation::Acb, 0.5, {kExport}, "CTs rotated A→C→B, PF 0.5 lagging"},
    };
    for (const auto& r : rotations) {
        Site site = Balanced(Lagging(4.0, r.pf));
        site.rotation = r.rotation;
        rows.push_back({r.name, site, Expect{r.flagged, {}}, std::nullopt});
    }
    const std::vector<Row> faults = {
        // The faults the simulator injects.
        {"CT of B reversed", With(normal, [](Site& s) { s.ctReversed = 0b010; }),
         Expect{{Polarity(Verdict::Fault, Advice::CtReversed, Subject::B)}, {}}, std::nullopt},
        {"CT of C reversed", With(normal, [](Site& s) { s.ctReversed = 0b100; }),
         Expect{{Polarity(Verdict::Fault, Advice::CtReversed, Subject::C)}, {}},
         Expect{{Polarity(Verdict::Fault, Advice::CtReversed, Subject::C)}, {}}},
        {"CT of A reversed", With(normal, [](Site& s) { s.ctReversed = 0b001; }),
         Expect{{Polarity(Verdict::Fault, Advice::CtReversed, Subject::A)}, {}},
         Expect{{Polarity(Verdict::Fault, Advice::CtReversed, Subject::A)}, {}}},
        {"CTs of A and B swapped",
         With(normal,
              [](Site& s) {
                  s.swapFirst = 0;
                  s.swapSecond = 1;
              }),
         Expect{{Wrong(Verdict::Fault, Advice::CtsSwapped, Subject::AB)},
                {WiringCheck::CtPolarity}},
         std::nullopt},
        {"CTs of B and C swapped at PF 0.5",
         With(motor,
              [](Site& s) {
                  s.swapFirst = 1;
                  s.swapSecond = 2;
              }),
         Expect{{Wrong(Verdict::Fault, Advice::CtsSwapped, Subject::BC)},
                {WiringCheck::CtPolarity}},
         std::nullopt},
        {"CTs of A and C swapped",
         With(normal,
              [](Site& s) {
                  s.swapFirst = 0;
                  s.swapSecond = 2;
              }),
         Expect{{Wrong(Verdict::Fault, Advice::CtsSwapped, Subject::CA)},
                {WiringCheck::CtPolarity}},
         Expect{{Wrong(Verdict::Fault, Advice::CtsSwapped, Subject::CA)},
                {WiringCheck::CtPolarity}}},
        {"CTs of A and C swapped at PF 1",
         With(Balanced(Lagging(4.0, 1.0)),
              [](Site& s) {
                  s.swapFirst = 0;
                  s.swapSecond = 2;
              }),
         Expect{{Wrong(Verdict::Fault, Advice::CtsSwapped, Subject::CA)},
                {WiringCheck::CtPolarity}},
         Expect{{Wrong(Verdict::Fault, Advice::CtsSwapped, Subject::CA)},
                {WiringCheck::CtPolarity}}},
        {"too little current", Balanced(Lagging(0.04, 0.9)),
         Expect{{},
                {WiringCheck::MissingPhase, WiringCheck::CtRatio, WiringCheck::CtPolarity,
                 WiringCheck::WrongPhase, WiringCheck::ApparentPower, WiringCheck::PowerTriangle,
                 WiringCheck::Totals}},
         Expect{{},
                {WiringCheck::MissingPhase, WiringCheck::CtRatio, WiringCheck::CtPolarity,
                 WiringCheck::WrongPhase, WiringCheck::PowerTriangle}}},
        // Sites of our own.
        {"an unbalanced correct site: a heater, a motor, lights",
         With(normal,
              [](Site& s) {
                  s.load[0] = Lagging(3.0, 1.0);
                  s.load[1] = Lagging(4.5, 0.7);
                  s.load[2] = Lagging(2.0, 0.95);
              }),
         kClean, kClean},
        {"a slightly capacitive load", Balanced(Leading(4.0, 0.9)), kClean, kClean},
        {"one motor phase among resistive ones",
         With(Balanced(Lagging(4.0, 1.0)), [](Site& s) { s.load[1] = Lagging(4.0, 0.5); }),
         Expect{{Wrong(Verdict::Attention, Advice::CurrentOnWrongPhase, Subject::B)}, {}}, kClean},
        // 0.3 A is 30 % of a 1 A CT's rated secondary but 6 % of a 5 A one's.
        {"0.3 A on 1 A CTs",
         With(Balanced(Lagging(0.3, 0.9)), [](Site& s) { s.ratedSecondary = 1.0; }), kClean,
         kClean},
        {"1.3 A on 1 A CTs: a 5 A CT on a 1 A input",
         With(Balanced(Lagging(1.3, 0.9)), [](Site& s) { s.ratedSecondary = 1.0; }),
         Expect{{{WiringCheck::CtRatio, Verdict::Fault, Advice::CheckCtSetting, Subject::A}}, {}},
         Expect{{{WiringCheck::CtRatio, Verdict::Fault, Advice::CheckCtSetting, Subject::A}}, {}}},
        {"0.69 kV entered for a 690 V site",
         With(normal,
              [](Site& s) {
                  s.phaseVolts = 690.0 / std::sqrt(3.0);
                  s.nominalVolts = 690.0;
              }),
         kClean, kClean},
        {"10 kV entered for a 400 V site", With(normal, [](Site& s) { s.nominalVolts = 10000.0; }),
         Expect{{{WiringCheck::PtRatio, Verdict::Fault, Advice::CheckPtSetting, Subject::Meter}},
                {}},
         Expect{{{WiringCheck::PtRatio, Verdict::Fault, Advice::CheckPtSetting, Subject::Meter}},
                {}}},
        // Three-wire: a welder between A and C draws no current on B; nothing is swapped.
        {"a load between A and C alone",
         With(normal,
              [](Site& s) {
                  // A's current 30 degrees behind U_ac, C's its opposite.
                  s.load[0] = Lagging(4.0, std::cos(kPi / 6.0 + std::acos(0.9)));
                  s.load[2] = Leading(4.0, std::cos(kPi / 6.0 - std::acos(0.9)));
              }),
         std::nullopt, kClean},
        {"CT of A reversed at PF 0.5", With(motor, [](Site& s) { s.ctReversed = 0b001; }),
         Expect{{Polarity(Verdict::Fault, Advice::CtReversed, Subject::A), kLowPf}, {}},
         Expect{{Polarity(Verdict::Fault, Advice::CtReversed, Subject::A)}, {}}},
    };
    rows.insert(rows.end(), faults.begin(), faults.end());
    return rows;
}

std::string Describe(const meter::WiringReport& report) {
    std::string text;
    for (const meter::WiringFinding& f : report.findings) {
        text += std::string("\n  ") + KeyOf(f.check) + " " + KeyOf(f.subject) + " " +
                KeyOf(f.verdict) + " " + KeyOf(f.figure) + " " +
                MeasuredText(f.figure, f.measured) + " [" + LimitText(f) + "] " + KeyOf(f.advice) +
                " " + KeyOf(f.suspect);
    }
    return text;
}

void ExpectReport(const meter::WiringReport& report, const Expect& expect) {
    ASSERT_TRUE(report.mode);
    SCOPED_TRACE(Describe(report));
    for (const WiringCheck check : ChecksOfMode(*report.mode)) {
        SCOPED_TRACE(KeyOf(check));
        const std::optional<Verdict> verdict = report.VerdictOf(check);
        ASSERT_TRUE(verdict) << "a check of the mode not produced";
        const auto flag = std::find_if(expect.flagged.begin(), expect.flagged.end(),
                                       [&](const Flag& f) { return f.check == check; });
        const bool unknown =
            std::find(expect.unknown.begin(), expect.unknown.end(), check) != expect.unknown.end();
        if (flag != expect.flagged.end()) {
            EXPECT_EQ(KeyOf(*verdict), std::string(KeyOf(flag->verdict)));
            bool seen = false;
            for (const meter::WiringFinding& f : report.Of(check)) {
                if (f.verdict == flag->verdict) {
                    seen = true;
                    EXPECT_EQ(KeyOf(f.advice), std::string(KeyOf(flag->advice)));
                    EXPECT_EQ(KeyOf(f.suspect), std::string(KeyOf(flag->suspect)));
                }
            }
            EXPECT_TRUE(seen);
        } else {
            EXPECT_EQ(KeyOf(*verdict),
                      std::string(KeyOf(unknown ? Verdict::Unknown : Verdict::Ok)));
        }
    }
}

TEST(WiringSites, EachSiteInBothWiringFamilies) {
    for (const Row& row : Rows()) {
        for (const bool threeWire : {false, true}) {
            const std::optional<Expect>& expect = threeWire ? row.threeWire : row.fourWire;
            if (!expect) {
                continue;
            }
            SCOPED_TRACE(std::string(row.name) + (threeWire ? " (3p3w)" : " (3p4w)"));
            meter::WiringSettings settings;
            settings.ctRatedSecondaryAmps = row.site.ratedSecondary;
            settings.nominalVolts = row.site.nominalVolts;
            ExpectReport(meter::CheckWiring(ReadingOf(row.site, threeWire), settings), *expect);
        }
    }
}

}  // namespace
