// SPDX-License-Identifier: GPL-3.0-or-later
// The wiring check's rules at their edges, on readings made by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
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

// A phase as the meter shows it: PF carries the sign of P; Q is positive (the current lags
// the voltage by less than half a turn) unless `leading`.
struct Phase {
    double volts;
    double amps;
    double pf;
    bool leading = false;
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
        const double q = s * std::sqrt(1.0 - x.pf * x.pf) * (x.leading ? -1.0 : 1.0);
        Set(r, "reactive_power_" + n, q);
        Set(r, "apparent_power_" + n, s);
        Set(r, "power_factor_" + n, x.pf);
        watts += s * x.pf;
        vars += q;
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

TEST(WiringLightLoad, CurrentChecksAreJudgedFromATenthOfTheRatedSecondary) {
    const struct {
        double amps;   // on every phase, secondary
        double rated;  // the CT's rated secondary
        std::uint16_t ct;
        bool light;
    } rows[] =
        {
            {0.0, 5.0, 1, true},    {0.3, 5.0, 1, true},
            {0.499, 5.0, 1, true},  {0.5, 5.0, 1, false},
            {1.5, 5.0, 1, false},  // 931 W at PF 0.9: judged
            {0.099, 1.0, 1, true},  {0.1, 1.0, 1, false},
            {0.3, 5.0, 100, true},  // 30 A shown through a 100/5 A CT: 0.3 A at the meter
            {0.6, 5.0, 100, false},
        };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.amps) + " A of " + std::to_string(row.rated) + " A, CT " +
                     std::to_string(row.ct));
        const Phase phase = {230.0, row.amps * row.ct, 0.9};
        meter::WiringSettings settings;
        settings.ctRatedSecondaryAmps = row.rated;
        const WiringReport report =
            meter::CheckWiring(FourWire({phase, phase, phase}, 50.0, 1, row.ct), settings);
        EXPECT_EQ(report.lightLoad, row.light);
        EXPECT_NEAR(report.largestSecondaryAmps, row.amps, 1e-9);
        EXPECT_EQ(report.ctRatedSecondaryAmps, row.rated);
        for (const WiringCheck check :
             {WiringCheck::CtRatio, WiringCheck::CtPolarity, WiringCheck::WrongPhase,
              WiringCheck::ApparentPower, WiringCheck::PowerTriangle, WiringCheck::Totals}) {
            SCOPED_TRACE(KeyOf(check));
            const meter::WiringFinding f = Worst(report, check);
            if (row.light) {
                EXPECT_EQ(f.verdict, Verdict::Unknown);
                EXPECT_EQ(f.figure, Figure::SecondaryAmps);
                EXPECT_NEAR(f.measured, row.amps, 1e-9);
                EXPECT_DOUBLE_EQ(*f.low, 0.1 * row.rated);
                EXPECT_EQ(f.advice, Advice::NeedMoreLoad);
            } else {
                EXPECT_EQ(f.verdict, Verdict::Ok);
            }
        }
        // The missing-phase check's current half cannot be judged either; its voltage half,
        // the other voltage checks and the frequency can.
        EXPECT_EQ(report.VerdictOf(WiringCheck::MissingPhase),
                  row.light ? Verdict::Unknown : Verdict::Ok);
        for (const WiringCheck check : {WiringCheck::PtRatio, WiringCheck::LinePhaseRatio,
                                        WiringCheck::VoltageUnbalance, WiringCheck::Frequency}) {
            EXPECT_EQ(report.VerdictOf(check), Verdict::Ok) << KeyOf(check);
        }
    }
}

// Phase powers that cancel leave the current to judge by: a reversed CT on a resistive load
// makes the sum of the phases a third of what flows.
TEST(WiringLightLoad, CancellingPhasePowersAreJudged) {
    const Phase forward = {230.0, 2.0, 1.0};
    const Phase reversed = {230.0, 2.0, -1.0};
    const WiringReport report = meter::CheckWiring(FourWire({forward, reversed, reversed}));
    EXPECT_FALSE(report.lightLoad);
    EXPECT_EQ(report.VerdictOf(WiringCheck::CtPolarity), Verdict::Fault);
    // The totals' disagreement is a share of what flows, not of the small sum.
    meter::Reading r = FourWire({forward, reversed, reversed});
    Set(r, "active_power_total", r.Find("active_power_total")->value + 60.0);
    const meter::WiringFinding totals = Worst(meter::CheckWiring(r), WiringCheck::Totals);
    EXPECT_EQ(totals.verdict, Verdict::Attention);
    EXPECT_NEAR(totals.measured, 60.0 / (3 * 460.0), 0.001);
    EXPECT_LT(*totals.high, 0.03);
}

// A reversed CT turns its phase round: a negative P at the |PF| of the others, Q turned too.
// Swapped CTs turn two phases by 120 degrees: one negative, the other negative or leading at a
// low |PF|; they explain the negative P the polarity rule would otherwise blame on one CT. A
// low |PF| lagging is the load's.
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
         {230.0, 4.0, -0.9, true},
         kNormal,
         Verdict::Ok,
         Verdict::Fault,
         Advice::CtReversed,
         Subject::B},
        // At PF 0.9 lagging, the CTs of A and B swapped give A P < 0 at |PF| 0.83 (Q > 0) and B
        // P < 0 at |PF| 0.07 (Q < 0).
        {"CTs of A and B swapped",
         {230.0, 4.0, -0.827},
         {230.0, 4.0, -0.073, true},
         kNormal,
         Verdict::Fault,
         Verdict::Unknown,
         Advice::CtsSwapped,
         Subject::AB},
        // At PF 0.5: B at -1, C at 0.5 leading.
        {"CTs of B and C swapped at PF 0.5",
         {230.0, 4.0, 0.5},
         {230.0, 4.0, -1.0},
         {230.0, 4.0, 0.5, true},
         Verdict::Fault,
         Verdict::Unknown,
         Advice::CtsSwapped,
         Subject::BC},
        // Lagging: no swap makes two phases lag; a load of low PF on two phases does.
        {"two phases of low |PF|, lagging",
         kNormal,
         {230.0, 4.0, 0.5},
         {230.0, 4.0, 0.3},
         Verdict::Attention,
         Verdict::Ok,
         Advice::CurrentOnWrongPhase,
         Subject::BC},
        {"two CTs reversed, not swapped",
         {230.0, 4.0, -0.9, true},
         kNormal,
         {230.0, 4.0, -0.9, true},
         Verdict::Ok,
         Verdict::Fault,
         Advice::CtReversed,
         Subject::CA},
        {"all three on the wrong phases",
         {230.0, 4.0, -0.827},
         {230.0, 4.0, 0.5, true},
         {230.0, 4.0, -0.87, true},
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
        {"one phase of low |PF|, leading",
         kNormal,
         {230.0, 4.0, 0.3, true},
         kNormal,
         Verdict::Attention,
         Verdict::Ok,
         Advice::CurrentOnWrongPhase,
         Subject::B},
        {"|PF| at the limit",
         kNormal,
         kNormal,
         {230.0, 4.0, 0.55},
         Verdict::Ok,
         Verdict::Ok,
         Advice::None,
         Subject::Meter},
        {"the same low PF, lagging, on every phase",
         {230.0, 4.0, 0.45},
         {230.0, 4.0, 0.5},
         {230.0, 4.0, 0.45},
         Verdict::Attention,
         Verdict::Ok,
         Advice::LowPowerFactorLoad,
         Subject::Meter},
        {"the same low PF, leading, on every phase",
         {230.0, 4.0, 0.45, true},
         {230.0, 4.0, 0.5, true},
         {230.0, 4.0, 0.45, true},
         Verdict::Attention,
         Verdict::Ok,
         Advice::CapacitiveOrCtsRotated,
         Subject::Meter},
        {"export",
         {230.0, 4.0, -0.9, true},
         {230.0, 4.0, -0.9, true},
         {230.0, 4.0, -0.9, true},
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

// Where two phases swapped and two reversed part: the angle a phase turned round makes
// against the healthy one, 30 degrees either side (0: reversed, 60: swapped).
TEST(WiringCurrents, AReversedPhaseAgreesWithTheHealthyOnesWithinThirtyDegrees) {
    for (const double degrees : {0.0, 20.0, 29.0, 31.0, 45.0, 60.0}) {
        SCOPED_TRACE(degrees);
        // A at 25.8 degrees; B and C negative, turned round at 25.8 + degrees.
        const double turned = (std::acos(0.9) * 180.0 / std::numbers::pi + degrees);
        const double pf = std::cos(turned * std::numbers::pi / 180.0);
        const Phase negative = {230.0, 4.0, -pf, true};
        const WiringReport report = meter::CheckWiring(FourWire({kNormal, negative, negative}));
        const bool reversed = degrees <= 30.0;
        EXPECT_EQ(report.VerdictOf(WiringCheck::CtPolarity),
                  reversed ? Verdict::Fault : Verdict::Unknown);
        EXPECT_EQ(report.VerdictOf(WiringCheck::WrongPhase),
                  reversed ? (pf < 0.55 ? Verdict::Attention : Verdict::Ok) : Verdict::Fault);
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
    const double root3 = std::numbers::sqrt3;
    const struct {
        const char* what;
        double phaseVolts;  // primary, as shown
        double nominal;     // line
        Verdict verdict;
        double standard;  // the line voltage the limits are 10 % either side of (at 1/sqrt(3))
        double factor;    // the PT factor the advice names; 0: none
    } rows[] = {
        {"230/400 V", 230.0, 0.0, Verdict::Ok, 400.0, 0.0},
        {"220/380 V", 220.0, 0.0, Verdict::Ok, 380.0, 0.0},
        {"within 10 % of 220 V", 200.0, 0.0, Verdict::Ok, 380.0, 0.0},
        {"690 V", 690.0 / root3, 0.0, Verdict::Ok, 690.0, 0.0},
        {"1.14 kV", 1140.0 / root3, 0.0, Verdict::Ok, 1140.0, 0.0},
        {"3 kV", 3000.0 / root3, 0.0, Verdict::Ok, 3000.0, 0.0},
        {"10 kV", 10000.0 / root3, 0.0, Verdict::Ok, 10000.0, 0.0},
        {"35 kV", 35000.0 / root3, 0.0, Verdict::Ok, 35000.0, 0.0},
        {"66 kV", 66000.0 / root3, 0.0, Verdict::Ok, 66000.0, 0.0},
        {"110 kV", 110000.0 / root3, 0.0, Verdict::Ok, 110000.0, 0.0},
        {"220 kV", 220000.0 / root3, 0.0, Verdict::Ok, 220000.0, 0.0},
        {"500 kV", 500000.0 / root3, 0.0, Verdict::Ok, 500000.0, 0.0},
        {"10 kV with the PT ten times too small", 1000.0 / root3, 0.0, Verdict::Fault, 1140.0,
         10.0},
        {"110 kV with the PT a hundred times too large", 11000000.0 / root3, 0.0, Verdict::Fault,
         500000.0, 0.01},
        // No decade, nor sqrt(3), brings 1.5 kV to a standard.
        {"1.5 kV: nothing near", 1500.0 / root3, 0.0, Verdict::Fault, 1140.0, 0.0},
        {"690 V entered", 690.0 / root3, 690.0, Verdict::Ok, 690.0, 0.0},
        {"an entered nominal replaces the list", 230.0, 10000.0, Verdict::Fault, 10000.0, 0.0},
        {"the nominal is a line value", 230.0, 400.0, Verdict::Ok, 400.0, 0.0},
        {"the nominal entered, the PT ten times too small", 1000.0 / root3, 10000.0, Verdict::Fault,
         10000.0, 10.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        meter::WiringSettings settings;
        settings.nominalVolts = row.nominal;
        const Phase phase = {row.phaseVolts, 4.0, 0.9};
        const WiringReport report = meter::CheckWiring(FourWire({phase, phase, phase}), settings);
        EXPECT_EQ(report.nominalVolts, row.nominal);
        const meter::WiringFinding f = Worst(report, WiringCheck::PtRatio);
        EXPECT_EQ(f.verdict, row.verdict);
        EXPECT_EQ(f.figure, Figure::PrimaryVolts);
        EXPECT_EQ(f.advice, row.verdict == Verdict::Fault ? Advice::CheckPtSetting : Advice::None);
        // A four-wire meter's figure is its phase voltage, whatever the values.
        EXPECT_NEAR(f.measured, row.phaseVolts, 1e-6);
        EXPECT_NEAR((*f.low + *f.high) / 2.0, row.standard / root3, 1e-6);
        EXPECT_NEAR(*f.high / *f.low, 1.1 / 0.9, 1e-12);
        EXPECT_EQ(f.fit.has_value(), row.factor != 0.0);
        if (f.fit) {
            EXPECT_NEAR(f.fit->factor, row.factor, 1e-12);
        }
    }
}

// The advice names the factor and what it gives; the summary what the PT was judged against.
TEST(WiringVoltages, ThePtAdviceNamesTheRatioThatFits) {
    const Phase phase = {1000.0 / std::numbers::sqrt3, 4.0, 0.9};
    const WiringReport report = meter::CheckWiring(FourWire({phase, phase, phase}));
    const meter::WiringFinding f = Worst(report, WiringCheck::PtRatio);
    ASSERT_TRUE(f.fit);
    EXPECT_EQ(f.fit->volts, 10000.0);
    EXPECT_EQ(AdviceText(f), "PT变比设错？PT × 10 得 10 kV：请对照PT铭牌检查仪表的PT设置");
    EXPECT_EQ(AdviceText(f.advice, f.suspect), "PT变比设错？请对照PT铭牌检查仪表的PT设置");
    EXPECT_EQ(WiringBasisText(report), "PT对照标准电压（GB/T 156、IEC 60038），CT额定二次 5 A");
    meter::WiringSettings entered;
    entered.nominalVolts = 690.0;
    entered.ctRatedSecondaryAmps = 1.0;
    EXPECT_EQ(WiringBasisText(meter::CheckWiring(Normal(), entered)),
              "PT对照标称电压 0.69 kV，CT额定二次 1 A");
}

TEST(WiringVoltages, NominalAsTheEngineerWritesIt) {
    const struct {
        const char* text;
        std::optional<double> kv;
    } rows[] = {
        {"10", 10.0},  {"0.4", 0.4}, {".69", 0.69}, {"0.38", 0.38}, {"1000", 1000.0}, {"0.1", 0.1},
        {"35.", 35.0}, {"", {}},     {".", {}},     {"0.09", {}},   {"1000.1", {}},   {"-10", {}},
        {"10kV", {}},  {"1,5", {}},  {"1.2.3", {}}, {" 10", {}},    {"1e3", {}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(meter::ParseNominalKv(row.text), row.kv) << row.text;
    }
}

// A three-wire meter has line voltages alone: the figure is the line voltage, and the one a
// reversed lead stretches is left out.
TEST(WiringVoltages, ThreeWirePtFromTheLineVoltages) {
    meter::Reading r = Blank(2);
    for (const char* key : {"line_voltage_ab", "line_voltage_bc"}) {
        Set(r, key, 399.0);
    }
    Set(r, "line_voltage_ca", 399.0 * std::numbers::sqrt3);
    const meter::WiringFinding f = Worst(meter::CheckWiring(r), WiringCheck::PtRatio);
    EXPECT_EQ(f.verdict, Verdict::Ok);
    EXPECT_DOUBLE_EQ(f.measured, 399.0);
    EXPECT_DOUBLE_EQ((*f.low + *f.high) / 2.0, 400.0);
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

TEST(WiringVoltages, MissingPhaseVoltageShareAndCurrentAgainstTheRatedSecondary) {
    const struct {
        const char* what;
        Phase c;
        double rated;
        Verdict verdict;
        Figure figure;
        Advice advice;
    } rows[] = {
        {"voltage at 21 %",
         {0.21 * 230.0, 4.0, 0.9},
         5.0,
         Verdict::Ok,
         Figure::VoltageShare,
         Advice::None},
        {"voltage at 19 %",
         {0.19 * 230.0, 4.0, 0.9},
         5.0,
         Verdict::Fault,
         Figure::VoltageShare,
         Advice::CheckVoltageLead},
        {"no voltage",
         {0.0, 4.0, 1.0},
         5.0,
         Verdict::Fault,
         Figure::VoltageShare,
         Advice::CheckVoltageLead},
        {"no current",
         {230.0, 0.0, 1.0},
         5.0,
         Verdict::Fault,
         Figure::SecondaryAmps,
         Advice::CheckCurrentCircuit},
        {"below 1 % of 5 A",
         {230.0, 0.049, 0.9},
         5.0,
         Verdict::Fault,
         Figure::SecondaryAmps,
         Advice::CheckCurrentCircuit},
        // A real current, however small beside the others' 4 A.
        {"1 % of 5 A",
         {230.0, 0.05, 0.9},
         5.0,
         Verdict::Attention,
         Figure::SecondaryAmps,
         Advice::LowCurrent},
        {"0.2 A: 4 % of 5 A",
         {230.0, 0.2, 0.9},
         5.0,
         Verdict::Attention,
         Figure::SecondaryAmps,
         Advice::LowCurrent},
        {"just below 10 %",
         {230.0, 0.49, 0.9},
         5.0,
         Verdict::Attention,
         Figure::SecondaryAmps,
         Advice::LowCurrent},
        {"10 % of 5 A", {230.0, 0.5, 0.9}, 5.0, Verdict::Ok, Figure::SecondaryAmps, Advice::None},
        {"0.04 A of 1 A: small, not none",
         {230.0, 0.04, 0.9},
         1.0,
         Verdict::Attention,
         Figure::SecondaryAmps,
         Advice::LowCurrent},
        {"0.009 A of 1 A",
         {230.0, 0.009, 0.9},
         1.0,
         Verdict::Fault,
         Figure::SecondaryAmps,
         Advice::CheckCurrentCircuit},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        meter::WiringSettings settings;
        settings.ctRatedSecondaryAmps = row.rated;
        const Phase loaded = {230.0, 0.8 * row.rated, 0.9};
        const WiringReport report = meter::CheckWiring(FourWire({loaded, loaded, row.c}), settings);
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
        // Phase C's power says nothing of its CT while it has no voltage or current; a small
        // current is judged.
        const Verdict expected = row.verdict == Verdict::Fault ? Verdict::Unknown : Verdict::Ok;
        EXPECT_EQ(report.VerdictOf(WiringCheck::CtPolarity), expected);
        EXPECT_EQ(report.VerdictOf(WiringCheck::WrongPhase), expected);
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
