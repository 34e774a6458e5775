// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated site set by hand: what the meter shows for a given load, for all three CTs
// one phase on, on three-wire sites; and metersim's --load and ctrotate values.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "meter/MeterMap.h"
#include "sim/MeterModel.h"
#include "sim/SiteLoad.h"
#include "sim/ThreePhase.h"
#include "sim/WiringFaults.h"

namespace {

using meter::WiringSystem;

WiringSystem SystemOf(const char* mode) {
    return meter::WiringModeOfCode(*meter::WiringCodeOfName(mode))->system;
}

// A meter in `mode` on a site with this load and these wiring faults, some way into its
// voltage wander.
MeterModel SiteMeter(const char* mode, const char* load, const std::vector<const char*>& faults) {
    MeterModel model;
    model.SetRegister(meter::kSystemBlock + meter::kSysWiring, *meter::WiringCodeOfName(mode));
    WiringFaults wiring;
    for (const char* fault : faults) {
        EXPECT_TRUE(AddWiringFault(fault, &wiring)) << fault;
    }
    std::string error;
    const std::optional<SiteLoad> parsed = ParseSiteLoad(load, SystemOf(mode), wiring, &error);
    EXPECT_TRUE(parsed) << load << ": " << error;
    model.SetWiringFaults(wiring);
    model.SetLoad(parsed);
    model.Advance(29.0);
    return model;
}

int SignOf(double value, double zero) {
    return value > zero ? 1 : value < -zero ? -1 : 0;
}

struct Shown {
    double amps;
    double factor;  // the meter's PF, signed as P
    int vars;       // sign of Q
};

// Per phase, P = V I PF and Q = +-V I sin(acos PF) by the textbook, whatever the voltages
// have wandered to; the totals are the sums.
TEST(SimSite, EachPhaseShowsTheLoadSetByHand) {
    const struct {
        const char* mode;
        const char* load;
        std::vector<Shown> phases;
    } rows[] = {
        {"3p4w-unbalanced", "3@0.5L", {{3, 0.5, 1}, {3, 0.5, 1}, {3, 0.5, 1}}},
        {"3p4w-unbalanced", "3@0.5C", {{3, 0.5, -1}, {3, 0.5, -1}, {3, 0.5, -1}}},
        {"3p4w-unbalanced", "2.5@1", {{2.5, 1, 0}, {2.5, 1, 0}, {2.5, 1, 0}}},
        {"3p4w-unbalanced", "3@0L", {{3, 0, 1}, {3, 0, 1}, {3, 0, 1}}},
        // Nothing flowing reads PF 1.
        {"3p4w-unbalanced", "0", {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}},
        // Without a PF each phase keeps the usual site's.
        {"3p4w-unbalanced", "4", {{4, 0.92, 1}, {4, 0.87, 1}, {4, 0.95, 1}}},
        {"3p4w-unbalanced",
         "A=5@0.9L,B=4@0.8c,C=0.2@0.9l",
         {{5, 0.9, 1}, {4, 0.8, -1}, {0.2, 0.9, 1}}},
        {"3p4w-unbalanced", "C=6.5@1,B=0@1,A=1.5@0.9L", {{1.5, 0.9, 1}, {0, 1, 0}, {6.5, 1, 0}}},
        {"1p2w", "A=5.5@0.95L", {{5.5, 0.95, 1}}},
        {"1p2w", "2@0.6C", {{2, 0.6, -1}}},
        {"1p3w", "A=3@0.8C,B=2@1", {{3, 0.8, -1}, {2, 1, 0}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + " --load " + row.load);
        const ThreePhaseState s = SiteMeter(row.mode, row.load, {}).Live();
        double watts = 0.0;
        double vars = 0.0;
        for (std::size_t p = 0; p < row.phases.size(); ++p) {
            SCOPED_TRACE(static_cast<char>('A' + p));
            const Shown& want = row.phases[p];
            EXPECT_NEAR(s.volts[p], 230.0, 3.0);
            EXPECT_NEAR(s.amps[p], want.amps, 1e-9);
            const double va = s.volts[p] * want.amps;
            EXPECT_NEAR(s.voltAmps[p], va, 1e-6);
            EXPECT_NEAR(s.powerFactor[p], want.factor, 1e-9);
            EXPECT_NEAR(s.watts[p], va * want.factor, 1e-6);
            EXPECT_NEAR(std::abs(s.vars[p]), va * std::sqrt(1.0 - want.factor * want.factor), 1e-6);
            EXPECT_EQ(SignOf(s.vars[p], 1e-6), want.vars);
            watts += s.watts[p];
            vars += s.vars[p];
        }
        EXPECT_NEAR(s.totalWatts, watts, 1e-6);
        EXPECT_NEAR(s.totalVars, vars, 1e-6);
    }
}

// A three-wire meter has the line currents of A and C and what they leave for B, and only
// totals: for balanced currents at one PF, the total's PF is that PF. A balanced three-wire
// meter measures A alone.
TEST(SimSite, ThreeWireSiteShowsTheLoadOnAAndC) {
    const struct {
        const char* mode;
        const char* load;
        double amps[3];
        double factor;
        int vars;
    } rows[] = {
        {"3p3w-unbalanced", "3@0.5L", {3, 3, 3}, 0.5, 1},
        {"3p3w-unbalanced", "3@0.5C", {3, 3, 3}, 0.5, -1},
        {"3p3w-unbalanced", "4@1", {4, 4, 4}, 1.0, 0},
        {"3p3w-unbalanced", "A=2@0.8L,C=2@0.8L", {2, 2, 2}, 0.8, 1},
        // 4 A and 2 A at PF 1 leave B sqrt(12) A lagging its voltage by 30 degrees: P is
        // 9 V I and Q sqrt(3) V I of 1 A at phase voltage V.
        {"3p3w-unbalanced", "A=4@1,C=2@1", {4, std::sqrt(12.0), 2}, 9.0 / std::sqrt(84.0), 1},
        {"3p3w-balanced", "3@0.5C", {3, 0, 0}, 0.5, -1},
        {"3p3w-balanced", "A=4@1,C=2@1", {4, 0, 0}, 1.0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + " --load " + row.load);
        const ThreePhaseState s = SiteMeter(row.mode, row.load, {}).Live();
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(s.volts[p], 0.0);
            EXPECT_EQ(s.watts[p], 0.0);
            EXPECT_NEAR(s.amps[p], row.amps[p], 1e-9) << p;
        }
        // Within the voltages' wander of a few tenths of a percent.
        EXPECT_NEAR(s.totalPowerFactor, row.factor, 0.005);
        EXPECT_EQ(SignOf(s.totalVars, 0.05 * s.totalVoltAmps), row.vars);
    }
}

// All three CTs one phase on, for the loads an engineer meets: each phase sees its voltage
// against the current of the phase 120 degrees away, so at PF 1 every phase reads -0.5, and a
// 0.5-lagging load looks like a 0.5-leading one (A->B->C) or like export (A->C->B). A
// three-wire meter's totals are the same.
TEST(SimSite, RotatedCtsShiftEveryPhaseBy120Degrees) {
    const struct {
        const char* fault;
        const char* load;
        double factor;
        int vars;
    } rows[] = {
        {"ctrotate:ABC", "4@1", -0.5, -1},       {"ctrotate:ABC", "4@0.8L", 0.11962, -1},
        {"ctrotate:ABC", "4@0.5L", 0.5, -1},     {"ctrotate:ACB", "4@1", -0.5, 1},
        {"ctrotate:ACB", "4@0.8L", -0.91962, 1}, {"ctrotate:ACB", "4@0.5L", -1.0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.fault) + " --load " + row.load);
        const ThreePhaseState clean = SiteMeter("3p4w-unbalanced", row.load, {}).Live();
        const ThreePhaseState s = SiteMeter("3p4w-unbalanced", row.load, {row.fault}).Live();
        for (int p = 0; p < 3; ++p) {
            SCOPED_TRACE(static_cast<char>('A' + p));
            EXPECT_NEAR(s.amps[p], 4.0, 1e-9);
            EXPECT_EQ(s.volts[p], clean.volts[p]);
            EXPECT_EQ(s.lineVolts[p], clean.lineVolts[p]);
            EXPECT_NEAR(s.powerFactor[p], row.factor, 5e-5);
            EXPECT_EQ(SignOf(s.vars[p], 0.05 * s.voltAmps[p]), row.vars);
        }
        EXPECT_NEAR(s.totalPowerFactor, row.factor, 0.005);

        const ThreePhaseState three = SiteMeter("3p3w-unbalanced", row.load, {row.fault}).Live();
        EXPECT_NEAR(three.totalPowerFactor, row.factor, 0.005);
        EXPECT_NEAR(three.totalWatts, s.totalWatts, 0.005 * s.totalVoltAmps);
        EXPECT_NEAR(three.totalVars, s.totalVars, 0.005 * s.totalVoltAmps);
        for (int p = 0; p < 3; ++p) {
            EXPECT_NEAR(three.amps[p], 4.0, 1e-9);
        }
    }
}

// The three-wire faults a wiring rule has to tell apart: a reversed CT leaves B sqrt(3) times
// A's current and S far below sqrt(3) U I; B has no CT to reverse; a reversed voltage lead of
// A or C makes CA sqrt(3) times the other two line voltages.
TEST(SimSite, ThreeWireFaultsAtAKnownLoad) {
    const ThreePhaseState clean = SiteMeter("3p3w-unbalanced", "4@1", {}).Live();
    const double lineVolts = clean.lineVolts[1];
    EXPECT_NEAR(clean.totalVoltAmps / (std::sqrt(3.0) * lineVolts * 4.0), 1.0, 0.01);

    for (const char* fault : {"ctreversed:A", "ctreversed:C"}) {
        SCOPED_TRACE(fault);
        const ThreePhaseState s = SiteMeter("3p3w-unbalanced", "4@1", {fault}).Live();
        EXPECT_NEAR(s.amps[1] / 4.0, std::sqrt(3.0), 0.001);
        EXPECT_NEAR(s.totalVoltAmps / (lineVolts * 4.0), 1.0, 0.01);
        EXPECT_NEAR(s.totalWatts, 0.0, 0.01 * s.totalVoltAmps);
    }

    const ThreePhaseState b = SiteMeter("3p3w-unbalanced", "4@1", {"ctreversed:B"}).Live();
    EXPECT_EQ(b.totalWatts, clean.totalWatts);
    EXPECT_EQ(b.amps[1], clean.amps[1]);

    for (const char* fault : {"vreversed:A", "vreversed:C"}) {
        SCOPED_TRACE(fault);
        const ThreePhaseState s = SiteMeter("3p3w-unbalanced", "4@1", {fault}).Live();
        EXPECT_NEAR(s.lineVolts[0] / s.lineVolts[1], std::sqrt(3.0), 0.01);  // CA / AB
        EXPECT_NEAR(s.lineVolts[1] / s.lineVolts[2], 1.0, 0.01);             // AB / BC
    }
}

// A load set by hand stays where it was set; the usual one wanders.
TEST(SimSite, LoadSetByHandIsSteadyAndCanBeTakenBack) {
    MeterModel model = SiteMeter("3p4w-unbalanced", "A=1@0.9L,B=2@0.8C,C=3@1", {});
    const ThreePhaseState before = model.Live();
    model.Advance(41.0);
    const ThreePhaseState after = model.Live();
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(after.amps[p], before.amps[p]);
        EXPECT_NEAR(after.powerFactor[p], before.powerFactor[p], 1e-12);
    }
    EXPECT_NE(after.volts[0], before.volts[0]);

    model.SetLoad(std::nullopt);
    const double usual = model.Live().amps[0];
    EXPECT_GT(usual, 3.5);
    model.Advance(5.0);
    EXPECT_NE(model.Live().amps[0], usual);
}

struct Good {
    const char* text;
    const char* mode;
    PhaseLoad phases[3];
};

void ExpectPhase(const PhaseLoad& got, const PhaseLoad& want) {
    EXPECT_EQ(got.amps, want.amps);
    EXPECT_EQ(got.powerFactor, want.powerFactor);
    EXPECT_EQ(got.leading, want.leading);
}

TEST(SimSite, LoadOptionTakesEveryPhaseOrEachPhaseOfTheWiring) {
    const PhaseLoad none{0.0, std::nullopt, false};
    const Good rows[] = {
        {"3", "3p4w-unbalanced", {{3, std::nullopt, false}, {3, {}, false}, {3, {}, false}}},
        {"3@0.5L", "3p3w-unbalanced", {{3, 0.5, false}, {3, 0.5, false}, {3, 0.5, false}}},
        {"0.2@0.8c", "1p2w", {{0.2, 0.8, true}, {0.2, 0.8, true}, {0.2, 0.8, true}}},
        {"6.5@1", "3p4w-balanced", {{6.5, 1.0, false}, {6.5, 1.0, false}, {6.5, 1.0, false}}},
        {"0@0L", "3p4w-unbalanced", {{0, 0.0, false}, {0, 0.0, false}, {0, 0.0, false}}},
        {"1@1C", "3p4w-unbalanced", {{1, 1.0, true}, {1, 1.0, true}, {1, 1.0, true}}},
        {"A=1@0.9L,B=2@0.8C,C=0.5",
         "3p4w-unbalanced",
         {{1, 0.9, false}, {2, 0.8, true}, {0.5, std::nullopt, false}}},
        {"c=2,a=1", "3p3w-balanced", {{1, std::nullopt, false}, none, {2, std::nullopt, false}}},
        {"A=5.5@0.95L", "1p2w", {{5.5, 0.95, false}, none, none}},
        {"B=1,A=2@.5C", "1p3w", {{2, 0.5, true}, {1, std::nullopt, false}, none}},
    };
    for (const Good& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + " --load " + row.text);
        std::string error;
        const std::optional<SiteLoad> load =
            ParseSiteLoad(row.text, SystemOf(row.mode), {}, &error);
        ASSERT_TRUE(load) << error;
        for (int p = 0; p < 3; ++p) {
            ExpectPhase(load->phases[p], row.phases[p]);
        }
    }
}

TEST(SimSite, LoadOptionRefusesWhatTheSiteCannotCarry) {
    WiringFaults light;
    ASSERT_TRUE(AddWiringFault("lightload", &light));
    const struct {
        const char* text;
        const char* mode;
        WiringFaults faults;
        const char* says;
    } rows[] = {
        {"", "3p4w-unbalanced", {}, "'' is not a current in amperes"},
        {"abc", "3p4w-unbalanced", {}, "'abc' is not a current"},
        {"nan", "3p4w-unbalanced", {}, "'nan' is not a current"},
        {"inf@1", "3p4w-unbalanced", {}, "'inf' is not a current"},
        {"1e400", "3p4w-unbalanced", {}, "'1e400' is not a current"},
        {"3A", "3p4w-unbalanced", {}, "'3A' is not a current"},
        {"6.51", "3p4w-unbalanced", {}, "6.51 A is outside 0 to 6.5 A"},
        {"-1@1", "3p4w-unbalanced", {}, "-1 A is outside 0 to 6.5 A"},
        {"3@", "3p4w-unbalanced", {}, "power factor '' is not 0 to 1"},
        {"3@L", "3p4w-unbalanced", {}, "power factor 'L' is not 0 to 1"},
        {"3@1.01L", "3p4w-unbalanced", {}, "power factor '1.01L' is not 0 to 1"},
        {"3@-0.5L", "3p4w-unbalanced", {}, "--fault export"},
        {"3@0.5X", "3p4w-unbalanced", {}, "power factor '0.5X'"},
        {"3@0.5", "3p4w-unbalanced", {}, "0.5 needs L (lagging) or C (leading) after it"},
        {"3@0.5L,4", "3p4w-unbalanced", {}, "power factor '0.5L,4'"},
        {"A=3,B=3", "3p4w-unbalanced", {}, "needs every one of A=, B= and C="},
        {"A=3,B=3,C=3",
         "3p3w-unbalanced",
         {},
         "three-wire site (B carries what A and C leave) "
         "takes no B=: give A= and C="},
        {"B=3", "3p3w-balanced", {}, "takes no B="},
        {"A=3", "3p3w-unbalanced", {}, "needs every one of A= and C="},
        {"A=3,C=3", "1p2w", {}, "two-wire site takes no C=: give A="},
        {"A=3,B=3,C=3", "1p3w", {}, "takes no C=: give A= and B="},
        {"A=3,A=3,B=1,C=1", "3p4w-unbalanced", {}, "phase A is given twice"},
        {"D=3", "3p4w-unbalanced", {}, "'D=3' is not A=AMPS@PF"},
        {"A3,B=1,C=1", "3p4w-unbalanced", {}, "'A3' is not A=AMPS@PF"},
        {"A=3,,C=3", "3p3w-unbalanced", {}, "'' is not A=AMPS@PF"},
        {"A=,B=1,C=1", "3p4w-unbalanced", {}, "'' is not a current"},
        {"A=9,B=1,C=1", "3p4w-unbalanced", {}, "9 A is outside"},
        {"3@0.5L", "3p4w-unbalanced", light, "--load and --fault lightload both set the load"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + " --load '" + row.text + "'");
        std::string error;
        EXPECT_FALSE(ParseSiteLoad(row.text, SystemOf(row.mode), row.faults, &error));
        EXPECT_NE(error.find(row.says), std::string::npos) << error;
        EXPECT_EQ(error.rfind("--load", 0), 0u) << error;
    }
}

TEST(SimSite, RotationFaultNamesBothOrdersAndNothingElse) {
    const struct {
        const char* name;
        std::optional<CtRotation> rotation;
    } rows[] = {
        {"ctrotate:ABC", CtRotation::Abc}, {"ctrotate:abc", CtRotation::Abc},
        {"ctrotate:ACB", CtRotation::Acb}, {"ctrotate:acb", CtRotation::Acb},
        {"ctrotate:BCA", std::nullopt},    {"ctrotate:AB", std::nullopt},
        {"ctrotate:", std::nullopt},       {"ctrotate", std::nullopt},
        {"ctrotate:ABCA", std::nullopt},
    };
    for (const auto& row : rows) {
        WiringFaults faults;
        EXPECT_EQ(AddWiringFault(row.name, &faults), row.rotation.has_value()) << row.name;
        EXPECT_EQ(faults.ctRotation, row.rotation.value_or(CtRotation::None)) << row.name;
        EXPECT_EQ(faults.Any(), row.rotation.has_value()) << row.name;
    }
}

}  // namespace
