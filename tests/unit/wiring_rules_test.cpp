// SPDX-License-Identifier: GPL-3.0-or-later
// The wiring check's rules at their edges, on readings made by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "meter/MeterMap.h"
#include "meter/Reading.h"
#include "meter/VoltageUnbalance.h"
#include "meter/WiringCheck.h"
#include "tests/support/HandReading.h"
#include "words/WiringWords.h"

namespace {

using meter::Advice;
using meter::Figure;
using meter::Subject;
using meter::Verdict;
using meter::WiringCheck;
using meter::WiringReport;

constexpr std::uint8_t kFourWire = 0;  // 3p4w-unbalanced

// A phase as the meter shows it: PF carries the sign of P; the load lags.
struct Phase {
    double volts;
    double amps;
    double pf;
};

constexpr Phase kNormal = {230.0, 4.0, 0.9};

// A four-wire reading of three phases 120 degrees apart.
meter::Reading FourWire(const Phase (&phases)[3], double hertz = 50.0, std::uint16_t pt = 1,
                        std::uint16_t ct = 1) {
    meter::Reading r = Blank(kFourWire, pt, ct);
    const char* names[3] = {"a", "b", "c"};
    double watts = 0.0;
    double vars = 0.0;
    double voltAmps = 0.0;
    for (int p = 0; p < 3; ++p) {
        const Phase& x = phases[p];
        const std::string n = names[p];
        const double s = x.volts * x.amps;
        Set(r, "voltage_" + n, x.volts);
        Set(r, "current_" + n, x.amps);
        Set(r, "active_power_" + n, s * x.pf);
        Set(r, "reactive_power_" + n, s * std::sqrt(1.0 - x.pf * x.pf));
        Set(r, "apparent_power_" + n, s);
        Set(r, "power_factor_" + n, x.pf);
        watts += s * x.pf;
        vars += s * std::sqrt(1.0 - x.pf * x.pf);
        voltAmps += s;
    }
    const auto line = [&](int p, int q) {
        const double a = phases[p].volts;
        const double b = phases[q].volts;
        return std::sqrt(a * a + b * b + a * b);  // 120 degrees apart
    };
    Set(r, "line_voltage_ab", line(0, 1));
    Set(r, "line_voltage_bc", line(1, 2));
    Set(r, "line_voltage_ca", line(2, 0));
    Set(r, "active_power_total", watts);
    Set(r, "reactive_power_total", vars);
    Set(r, "apparent_power_total", voltAmps);
    Set(r, "frequency", hertz);
    return r;
}

meter::Reading Normal() {
    return FourWire({kNormal, kNormal, kNormal});
}

// The worst finding of a check.
meter::WiringFinding Worst(const WiringReport& report, WiringCheck check) {
    const std::vector<meter::WiringFinding> findings = report.Of(check);
    EXPECT_FALSE(findings.empty()) << KeyOf(check);
    meter::WiringFinding worst = findings.empty() ? meter::WiringFinding{} : findings.front();
    for (const meter::WiringFinding& f : findings) {
        if (meter::Severity(f.verdict) > meter::Severity(worst.verdict)) {
            worst = f;
        }
    }
    return worst;
}

TEST(WiringUnbalance, NegativeSequenceFromMagnitudesMatchesTheHandComputedCase) {
    // 1, 1, 1.1: beta = 3.4641 / 3.21^2 = 0.336186; 3 - 6 beta = 0.982882, its root
    // 0.991404; sqrt(0.008596 / 1.991404) = 0.065703.
    EXPECT_NEAR(meter::NegativeSequenceRatio(1.0, 1.0, 1.1), 0.065703, 0.000001);
    // Only the proportions count, and the order of the three does not.
    EXPECT_NEAR(meter::NegativeSequenceRatio(400.0, 440.0, 400.0), 0.065703, 0.000001);
    EXPECT_NEAR(meter::NegativeSequenceRatio(400.0, 400.0, 400.0), 0.0, 1e-7);
    // A flat triangle: the negative sequence as large as the positive.
    EXPECT_NEAR(meter::NegativeSequenceRatio(1.0, 1.0, 2.0), 1.0, 1e-9);
    EXPECT_EQ(meter::NegativeSequenceRatio(0.0, 0.0, 0.0), 0.0);

    // 400, 400, 380: mean 393.33, largest deviation 13.33.
    EXPECT_NEAR(meter::NemaUnbalance(400.0, 400.0, 380.0), 13.3333 / 393.3333, 1e-6);
    EXPECT_EQ(meter::NemaUnbalance(0.0, 0.0, 0.0), 0.0);
}

TEST(WiringUnbalance, NegativeSequenceGivesAttentionAndTheLargestDeviationAFault) {
    const struct {
        double ab, bc, ca;
        Verdict negative, nema;
    } rows[] = {
        {400.0, 400.0, 392.0, Verdict::Ok, Verdict::Ok},            // 1.34 %, 1.34 %
        {408.0, 400.0, 392.0, Verdict::Attention, Verdict::Ok},     // 2.31 %, 2.00 %
        {412.0, 400.0, 388.0, Verdict::Attention, Verdict::Ok},     // 3.47 %, 3.00 % exactly
        {400.0, 400.0, 380.0, Verdict::Attention, Verdict::Fault},  // 3.36 %, 3.39 %
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.ab) + " " + std::to_string(row.bc) + " " +
                     std::to_string(row.ca));
        const Phase phase = {228.0, 4.0, 0.9};
        meter::Reading r = FourWire({phase, phase, phase});
        Set(r, "line_voltage_ab", row.ab);
        Set(r, "line_voltage_bc", row.bc);
        Set(r, "line_voltage_ca", row.ca);
        const WiringReport report = meter::CheckWiring(r);
        ASSERT_EQ(report.VerdictOf(WiringCheck::LinePhaseRatio), Verdict::Ok);
        for (const meter::WiringFinding& f : report.Of(WiringCheck::VoltageUnbalance)) {
            const bool negative = f.figure == Figure::NegativeSequence;
            EXPECT_EQ(f.verdict, negative ? row.negative : row.nema) << KeyOf(f.figure);
            EXPECT_EQ(f.high, negative ? 0.02 : 0.03);
            EXPECT_NEAR(f.measured,
                        negative ? meter::NegativeSequenceRatio(row.ab, row.bc, row.ca)
                                 : meter::NemaUnbalance(row.ab, row.bc, row.ca),
                        1e-12);
        }
        EXPECT_EQ(report.Of(WiringCheck::VoltageUnbalance).size(), 2u);
    }
}

TEST(WiringLightLoad, CurrentChecksCannotBeJudgedBelowTheMinimumLoad) {
    // Three phases at PF 1: the load is 3 x 230 V x I.
    for (const double load : {0.0, 500.0, 999.0, 1001.0}) {
        SCOPED_TRACE(load);
        const Phase phase = {230.0, load / 3.0 / 230.0, 1.0};
        const WiringReport report = meter::CheckWiring(FourWire({phase, phase, phase}));
        EXPECT_NEAR(report.loadWatts, load, 0.001);
        const bool light = load < 1000.0;
        EXPECT_EQ(report.lightLoad, light);
        for (const WiringCheck check :
             {WiringCheck::CtRatio, WiringCheck::CtPolarity, WiringCheck::WrongPhase,
              WiringCheck::ApparentPower, WiringCheck::PowerTriangle, WiringCheck::Totals}) {
            SCOPED_TRACE(KeyOf(check));
            const meter::WiringFinding f = Worst(report, check);
            if (light) {
                EXPECT_EQ(f.verdict, Verdict::Unknown);
                EXPECT_EQ(f.figure, Figure::LoadWatts);
                EXPECT_EQ(f.low, 1000.0);
                EXPECT_EQ(f.advice, Advice::NeedMoreLoad);
            } else {
                EXPECT_EQ(f.verdict, Verdict::Ok);
            }
        }
        // The missing-phase check's current half cannot be judged either; its voltage half,
        // the other voltage checks and the frequency can.
        EXPECT_EQ(report.VerdictOf(WiringCheck::MissingPhase),
                  light ? Verdict::Unknown : Verdict::Ok);
        for (const WiringCheck check : {WiringCheck::PtRatio, WiringCheck::LinePhaseRatio,
                                        WiringCheck::VoltageUnbalance, WiringCheck::Frequency}) {
            EXPECT_EQ(report.VerdictOf(check), Verdict::Ok) << KeyOf(check);
        }
    }
}

// A reversed CT gives its phase a negative P at a normal |PF|; a current on another phase's
// CT gives that or a low |PF|; two phases flagged are swapped CTs, and explain the negative P
// the polarity rule would otherwise blame on one CT.
TEST(WiringCurrents, SwappedCtsTakePrecedenceOverPolarity) {
    const struct {
        const char* what;
        Phase a, b, c;
        Verdict wrongPhase, polarity;
        Advice advice;  // of the flagged finding
        Subject suspect;
    } rows[] = {
        {"normal", kNormal, kNormal, kNormal, Verdict::Ok, Verdict::Ok, Advice::None,
         Subject::Meter},
        {"CT of B reversed",
         kNormal,
         {230.0, 4.0, -0.9},
         kNormal,
         Verdict::Ok,
         Verdict::Fault,
         Advice::CtReversed,
         Subject::B},
        // At PF 0.9 lagging, the CTs of A and B swapped give A P < 0 at |PF| 0.83 and B
        // |PF| 0.07.
        {"CTs of A and B swapped",
         {230.0, 4.0, -0.827},
         {230.0, 4.0, -0.073},
         kNormal,
         Verdict::Fault,
         Verdict::Unknown,
         Advice::CtsSwapped,
         Subject::AB},
        {"two phases of low |PF|",
         kNormal,
         {230.0, 4.0, 0.5},
         {230.0, 4.0, 0.3},
         Verdict::Fault,
         Verdict::Unknown,
         Advice::CtsSwapped,
         Subject::BC},
        {"two CTs reversed: two phases flagged",
         {230.0, 4.0, -0.9},
         kNormal,
         {230.0, 4.0, -0.9},
         Verdict::Fault,
         Verdict::Unknown,
         Advice::CtsSwapped,
         Subject::CA},
        {"all three on the wrong phases",
         {230.0, 4.0, -0.82},
         {230.0, 4.0, 0.1},
         {230.0, 4.0, -0.7},
         Verdict::Fault,
         Verdict::Unknown,
         Advice::CtsSwapped,
         Subject::Meter},
        {"one phase of low |PF|",
         kNormal,
         kNormal,
         {230.0, 4.0, 0.54},
         Verdict::Attention,
         Verdict::Ok,
         Advice::CurrentOnWrongPhase,
         Subject::C},
        {"|PF| at the limit",
         kNormal,
         kNormal,
         {230.0, 4.0, 0.55},
         Verdict::Ok,
         Verdict::Ok,
         Advice::None,
         Subject::Meter},
        {"export",
         {230.0, 4.0, -0.9},
         {230.0, 4.0, -0.9},
         {230.0, 4.0, -0.9},
         Verdict::Ok,
         Verdict::Attention,
         Advice::ExportOrAllCtsReversed,
         Subject::Meter},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const WiringReport report = meter::CheckWiring(FourWire({row.a, row.b, row.c}));
        const meter::WiringFinding wrong = Worst(report, WiringCheck::WrongPhase);
        const meter::WiringFinding polarity = Worst(report, WiringCheck::CtPolarity);
        EXPECT_EQ(wrong.verdict, row.wrongPhase);
        EXPECT_EQ(polarity.verdict, row.polarity);
        const meter::WiringFinding& flagged = row.wrongPhase != Verdict::Ok ? wrong : polarity;
        EXPECT_EQ(flagged.advice, row.advice);
        EXPECT_EQ(flagged.suspect, row.suspect);
        if (row.polarity == Verdict::Unknown) {
            EXPECT_EQ(polarity.advice, Advice::FixCtSwapFirst);
            EXPECT_EQ(polarity.suspect, row.suspect);
        }
    }
}

TEST(WiringCurrents, CtRatioAgainstTheRatedSecondary) {
    const struct {
        std::uint16_t ct;
        double amps;  // primary, as shown
        double rated;
        Verdict verdict;
    } rows[] = {
        {100, 400.0, 5.0, Verdict::Ok},     // 4 A secondary
        {100, 600.0, 5.0, Verdict::Ok},     // 6 A: 1.2 x 5 A, not above it
        {100, 601.0, 5.0, Verdict::Fault},  // a CT too small for the load
        {100, 130.0, 1.0, Verdict::Fault},  // 1.3 A on a 1 A input: a 5 A CT?
        {100, 110.0, 1.0, Verdict::Ok},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.amps) + " A, rated " + std::to_string(row.rated));
        // Phase B carries the most.
        const Phase most = {230.0, row.amps, 0.9};
        const Phase less = {230.0, 0.9 * row.amps, 0.9};
        meter::WiringSettings settings;
        settings.ctRatedSecondaryAmps = row.rated;
        const WiringReport report =
            meter::CheckWiring(FourWire({less, most, less}, 50.0, 1, row.ct), settings);
        const meter::WiringFinding f = Worst(report, WiringCheck::CtRatio);
        EXPECT_EQ(f.verdict, row.verdict);
        EXPECT_EQ(f.subject, Subject::B);
        EXPECT_NEAR(f.measured, row.amps / row.ct, 1e-9);
        EXPECT_DOUBLE_EQ(*f.high, 1.2 * row.rated);
        EXPECT_EQ(f.advice, row.verdict == Verdict::Fault ? Advice::CheckCtSetting : Advice::None);
    }
}

TEST(WiringVoltages, PtRatioAgainstStandardVoltagesOrTheEnteredNominal) {
    const struct {
        const char* what;
        double phaseVolts;  // primary, as shown
        double nominal;
        Verdict verdict;
    } rows[] = {
        {"230/400 V", 230.0, 0.0, Verdict::Ok},
        {"within 10 % of 230 V", 208.0, 0.0, Verdict::Ok},
        {"just beyond", 206.0, 0.0, Verdict::Fault},
        {"10 kV: its line value", 10000.0 / std::numbers::sqrt3, 0.0, Verdict::Ok},
        {"35 kV", 35000.0 / std::numbers::sqrt3, 0.0, Verdict::Ok},
        {"10 kV with the PT ten times too small", 1000.0 / std::numbers::sqrt3, 0.0,
         Verdict::Fault},
        {"690 V, not a standard", 690.0 / std::numbers::sqrt3, 0.0, Verdict::Fault},
        {"690 V entered", 690.0 / std::numbers::sqrt3, 690.0, Verdict::Ok},
        {"an entered nominal replaces the list", 230.0, 10000.0, Verdict::Fault},
        {"the nominal as a phase value", 230.0, 230.0, Verdict::Ok},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        meter::WiringSettings settings;
        settings.nominalVolts = row.nominal;
        const Phase phase = {row.phaseVolts, 4.0, 0.9};
        const WiringReport report = meter::CheckWiring(FourWire({phase, phase, phase}), settings);
        const meter::WiringFinding f = Worst(report, WiringCheck::PtRatio);
        EXPECT_EQ(f.verdict, row.verdict);
        EXPECT_EQ(f.figure, Figure::PrimaryVolts);
        EXPECT_EQ(f.advice, row.verdict == Verdict::Fault ? Advice::CheckPtSetting : Advice::None);
        // The limits are 10 % either side of the standard the voltage came nearest.
        EXPECT_NEAR(*f.high / *f.low, 1.1 / 0.9, 1e-12);
    }
}

TEST(WiringVoltages, LinePhaseRatioNearOneIsAReversedLead) {
    const double root3 = std::numbers::sqrt3;
    const struct {
        double ratio;  // line AB over its phases
        Verdict verdict;
        Advice advice;
    } rows[] = {
        {root3, Verdict::Ok, Advice::None},
        {root3 * 1.049, Verdict::Ok, Advice::None},
        {root3 * 1.051, Verdict::Fault, Advice::CheckVoltageLeads},
        {root3 * 0.949, Verdict::Fault, Advice::CheckVoltageLeads},
        {1.0, Verdict::Fault, Advice::VoltageLeadReversed},
        {1.09, Verdict::Fault, Advice::VoltageLeadReversed},
        {0.0, Verdict::Fault, Advice::CheckVoltageLeads},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ratio);
        meter::Reading r = Normal();
        Set(r, "line_voltage_ab", 230.0 * row.ratio);
        const WiringReport report = meter::CheckWiring(r);
        const std::vector<meter::WiringFinding> pairs = report.Of(WiringCheck::LinePhaseRatio);
        ASSERT_EQ(pairs.size(), 3u);
        EXPECT_EQ(pairs[0].subject, Subject::AB);
        EXPECT_EQ(pairs[0].verdict, row.verdict);
        EXPECT_EQ(pairs[0].advice, row.advice);
        EXPECT_NEAR(pairs[0].measured, row.ratio, 1e-9);
        // One pair alone names no phase; the supply's unbalance cannot be judged from leads
        // that are wrong.
        EXPECT_EQ(pairs[0].suspect, row.verdict == Verdict::Ok ? Subject::Meter : Subject::AB);
        if (row.verdict == Verdict::Fault) {
            EXPECT_EQ(report.VerdictOf(WiringCheck::VoltageUnbalance), Verdict::Unknown);
        }
    }
}

TEST(WiringVoltages, MissingPhaseBelowAShareOfTheOthers) {
    const struct {
        const char* what;
        Phase c;
        Verdict verdict;
        Figure figure;
        Advice advice;
    } rows[] = {
        {"voltage at 21 %",
         {0.21 * 230.0, 4.0, 0.9},
         Verdict::Ok,
         Figure::VoltageShare,
         Advice::None},
        {"voltage at 19 %",
         {0.19 * 230.0, 4.0, 0.9},
         Verdict::Fault,
         Figure::VoltageShare,
         Advice::CheckVoltageLead},
        {"no voltage",
         {0.0, 4.0, 1.0},
         Verdict::Fault,
         Figure::VoltageShare,
         Advice::CheckVoltageLead},
        {"no current",
         {230.0, 0.0, 1.0},
         Verdict::Fault,
         Figure::CurrentShare,
         Advice::CheckCurrentCircuit},
        {"current at 4 %",
         {230.0, 0.16, 0.9},
         Verdict::Fault,
         Figure::CurrentShare,
         Advice::CheckCurrentCircuit},
        {"current at 6 %", {230.0, 0.24, 0.9}, Verdict::Ok, Figure::CurrentShare, Advice::None},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const WiringReport report = meter::CheckWiring(FourWire({kNormal, kNormal, row.c}));
        bool seen = false;
        for (const meter::WiringFinding& f : report.Of(WiringCheck::MissingPhase)) {
            if (f.figure == row.figure) {
                seen = true;
                EXPECT_EQ(f.subject, Subject::C);
                EXPECT_EQ(f.verdict, row.verdict);
                EXPECT_EQ(f.advice, row.advice);
                EXPECT_EQ(f.suspect, row.verdict == Verdict::Ok ? Subject::Meter : Subject::C);
            }
        }
        EXPECT_TRUE(seen);
        // Phase C's power says nothing of its CT while it has no voltage or current.
        if (row.verdict == Verdict::Fault) {
            EXPECT_EQ(report.VerdictOf(WiringCheck::CtPolarity), Verdict::Unknown);
            EXPECT_EQ(report.VerdictOf(WiringCheck::WrongPhase), Verdict::Unknown);
        }
    }
}

TEST(WiringConsistency, DisagreementsAreAtMostAttention) {
    const struct {
        const char* what;
        const char* key;
        double factor;  // applied to the quantity
        WiringCheck check;
        Verdict verdict;
    } rows[] = {
        {"S 1.9 % high", "apparent_power_b", 1.019, WiringCheck::ApparentPower, Verdict::Ok},
        {"S 3 % high", "apparent_power_b", 1.03, WiringCheck::ApparentPower, Verdict::Attention},
        {"S ten times", "apparent_power_b", 10.0, WiringCheck::ApparentPower, Verdict::Attention},
        {"Q 10 % low: P^2 + Q^2 1.8 % short of S^2", "reactive_power_a", 0.9,
         WiringCheck::PowerTriangle, Verdict::Ok},
        {"Q 30 % low", "reactive_power_a", 0.7, WiringCheck::PowerTriangle, Verdict::Attention},
        {"total P 5 % high", "active_power_total", 1.05, WiringCheck::Totals, Verdict::Attention},
        {"total S 1 % low", "apparent_power_total", 0.99, WiringCheck::Totals, Verdict::Ok},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        meter::Reading r = Normal();
        Set(r, row.key, r.Find(row.key)->value * row.factor);
        const WiringReport report = meter::CheckWiring(r);
        const meter::WiringFinding f = Worst(report, row.check);
        EXPECT_EQ(f.verdict, row.verdict);
        EXPECT_EQ(f.figure, Figure::Deviation);
        EXPECT_EQ(f.advice, row.verdict == Verdict::Ok ? Advice::None : Advice::MeterOrDecoding);
    }
    // The registers' resolution widens the 2 %: a 0.2 VA step on 1 VA is no disagreement.
    const Phase tiny = {230.0, 1.0 / 230.0, 1.0};
    const Phase load = {230.0, 1000.0 / 230.0, 1.0};
    meter::Reading r = FourWire({load, load, tiny});
    Set(r, "apparent_power_c", 1.2);
    EXPECT_EQ(meter::CheckWiring(r).VerdictOf(WiringCheck::ApparentPower), Verdict::Ok);
    Set(r, "apparent_power_c", 1.5);
    EXPECT_EQ(meter::CheckWiring(r).VerdictOf(WiringCheck::ApparentPower), Verdict::Attention);
}

TEST(WiringConsistency, FrequencyBandsAtAnyLoad) {
    const struct {
        double hertz;
        Verdict verdict;
        double low, high;  // the band reported
    } rows[] = {
        {49.49, Verdict::Attention, 49.5, 50.5}, {49.5, Verdict::Ok, 49.5, 50.5},
        {50.0, Verdict::Ok, 49.5, 50.5},         {50.5, Verdict::Ok, 49.5, 50.5},
        {50.51, Verdict::Attention, 49.5, 50.5}, {55.1, Verdict::Attention, 59.5, 60.5},
        {59.5, Verdict::Ok, 59.5, 60.5},         {60.5, Verdict::Ok, 59.5, 60.5},
        {60.6, Verdict::Attention, 59.5, 60.5},  {0.0, Verdict::Attention, 49.5, 50.5},
    };
    for (const auto& row : rows) {
        for (const double amps : {4.0, 0.01}) {
            SCOPED_TRACE(std::to_string(row.hertz) + " Hz, " + std::to_string(amps) + " A");
            const Phase phase = {230.0, amps, 0.9};
            const WiringReport report =
                meter::CheckWiring(FourWire({phase, phase, phase}, row.hertz));
            const meter::WiringFinding f = Worst(report, WiringCheck::Frequency);
            EXPECT_EQ(f.verdict, row.verdict);
            EXPECT_EQ(f.low, row.low);
            EXPECT_EQ(f.high, row.high);
        }
    }
}

}  // namespace
