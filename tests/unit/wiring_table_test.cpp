// SPDX-License-Identifier: GPL-3.0-or-later
// Every wiring fault of the simulator through the wiring check: each flags exactly its
// checks, and the clean site passes them all in every wiring mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "meter/MeterMap.h"
#include "meter/Reading.h"
#include "meter/WiringCheck.h"
#include "sim/MeterModel.h"
#include "sim/ThreePhase.h"
#include "sim/WiringFaults.h"
#include "words/WiringWords.h"

namespace {

using meter::Advice;
using meter::Subject;
using meter::Verdict;
using meter::WiringCheck;

// The two blocks as a poll reads them, decoded as the program decodes them.
meter::Reading ReadingOf(const MeterModel& model) {
    std::vector<std::uint8_t> system;
    for (std::uint16_t n = 0; n < meter::kSystemRegisters; ++n) {
        const std::uint16_t r = model.Register(meter::kSystemBlock + n);
        system.push_back(static_cast<std::uint8_t>(r >> 8));
        system.push_back(static_cast<std::uint8_t>(r & 0xFF));
    }
    std::vector<std::uint8_t> measure;
    for (std::uint16_t n = 0; n < meter::kMeasureRegisters; ++n) {
        const std::uint16_t r = model.Register(n);
        measure.push_back(static_cast<std::uint8_t>(r >> 8));
        measure.push_back(static_cast<std::uint8_t>(r & 0xFF));
    }
    return meter::BuildReading(meter::ParseSettingsBlock(system.data()), measure.data(),
                               meter::kPowerScaleAfterSettingsRead);
}

struct Flag {
    WiringCheck check;
    Verdict verdict;
    Advice advice;
    Subject suspect;
};

struct Row {
    const char* mode;
    std::vector<const char*> faults;
    std::vector<Flag> flagged;  // every check that says 注意 or 异常, with its worst finding
    std::vector<WiringCheck> unknown;  // every check that says 无法判断; the rest say 正常
};

constexpr WiringCheck kCurrentChecks[] = {
    WiringCheck::CtRatio,       WiringCheck::CtPolarity,    WiringCheck::WrongPhase,
    WiringCheck::ApparentPower, WiringCheck::PowerTriangle, WiringCheck::Totals,
};

std::vector<WiringCheck> Applying(const char* mode, std::vector<WiringCheck> checks) {
    const auto code = meter::WiringCodeOfName(mode);
    const std::vector<WiringCheck> applying = ChecksOfMode(*meter::WiringModeOfCode(*code));
    std::erase_if(checks, [&](WiringCheck c) {
        return std::find(applying.begin(), applying.end(), c) == applying.end();
    });
    return checks;
}

std::vector<WiringCheck> LightLoadUnknowns(const char* mode) {
    std::vector<WiringCheck> checks(std::begin(kCurrentChecks), std::end(kCurrentChecks));
    // The missing-phase check's current half, where the mode has two currents to compare.
    const std::string name = mode;
    if (name == "3p4w-unbalanced" || name == "3p3w-unbalanced" || name == "1p3w") {
        checks.push_back(WiringCheck::MissingPhase);
    }
    return Applying(mode, checks);
}

std::vector<Row> Rows() {
    const char* fourWire = "3p4w-unbalanced";
    std::vector<Row> rows;
    for (const meter::WiringMode& mode : meter::WiringModes()) {
        rows.push_back({mode.name.data(), {}, {}, {}});
    }
    const std::vector<Row> faults = {
        {fourWire,
         {"ctreversed:B"},
         {{WiringCheck::CtPolarity, Verdict::Fault, Advice::CtReversed, Subject::B}},
         {}},
        {fourWire,
         {"ctreversed:C"},
         {{WiringCheck::CtPolarity, Verdict::Fault, Advice::CtReversed, Subject::C}},
         {}},
        // The swapped CTs take precedence over the negative P they give one phase.
        {fourWire,
         {"ctswap:AB"},
         {{WiringCheck::WrongPhase, Verdict::Fault, Advice::CtsSwapped, Subject::AB}},
         {WiringCheck::CtPolarity}},
        {fourWire,
         {"ctswap:BC"},
         {{WiringCheck::WrongPhase, Verdict::Fault, Advice::CtsSwapped, Subject::BC}},
         {WiringCheck::CtPolarity}},
        {fourWire,
         {"ctswap:CA"},
         {{WiringCheck::WrongPhase, Verdict::Fault, Advice::CtsSwapped, Subject::CA}},
         {WiringCheck::CtPolarity}},
        // Both pairs of A near 1.0; the line voltages then say nothing of the supply, and
        // phase A's power nothing of its CT.
        {fourWire,
         {"vreversed:A"},
         {{WiringCheck::LinePhaseRatio, Verdict::Fault, Advice::VoltageLeadReversed, Subject::A}},
         {WiringCheck::VoltageUnbalance, WiringCheck::CtPolarity, WiringCheck::WrongPhase}},
        {fourWire,
         {"vmissing:C"},
         {{WiringCheck::MissingPhase, Verdict::Fault, Advice::CheckVoltageLead, Subject::C}},
         {WiringCheck::LinePhaseRatio, WiringCheck::VoltageUnbalance, WiringCheck::CtPolarity,
          WiringCheck::WrongPhase}},
        {fourWire,
         {"ptlow"},
         {{WiringCheck::PtRatio, Verdict::Fault, Advice::CheckPtSetting, Subject::Meter}},
         {}},
        {fourWire, {"lightload"}, {}, LightLoadUnknowns(fourWire)},
        {fourWire,
         {"export"},
         {{WiringCheck::CtPolarity, Verdict::Attention, Advice::ExportOrAllCtsReversed,
           Subject::Meter}},
         {}},
        // The same faults where other modes can see them.
        {"3p4w-balanced",
         {"export"},
         {{WiringCheck::CtPolarity, Verdict::Attention, Advice::ExportOrAllCtsReversed,
           Subject::Meter}},
         {}},
        {"3p4w-balanced",
         {"ptlow"},
         {{WiringCheck::PtRatio, Verdict::Fault, Advice::CheckPtSetting, Subject::Meter}},
         {}},
        {"3p4w-balanced", {"lightload"}, {}, LightLoadUnknowns("3p4w-balanced")},
        {"1p2w",
         {"ctreversed:A"},
         {{WiringCheck::CtPolarity, Verdict::Attention, Advice::ExportOrAllCtsReversed,
           Subject::Meter}},
         {}},
        {"1p2w", {"lightload"}, {}, LightLoadUnknowns("1p2w")},
        {"1p3w",
         {"ctreversed:A"},
         {{WiringCheck::CtPolarity, Verdict::Fault, Advice::CtReversed, Subject::A}},
         {}},
        // Without B's voltage B's power says nothing of its CT; its current still flows.
        {"1p3w",
         {"vmissing:B"},
         {{WiringCheck::MissingPhase, Verdict::Fault, Advice::CheckVoltageLead, Subject::B}},
         {WiringCheck::CtPolarity}},
        {"1p3w",
         {"export"},
         {{WiringCheck::CtPolarity, Verdict::Attention, Advice::ExportOrAllCtsReversed,
           Subject::Meter}},
         {}},
        {"1p3w", {"lightload"}, {}, LightLoadUnknowns("1p3w")},
        // A three-wire meter measures A against B: with A's lead open, AB reads 0.
        {"3p3w-unbalanced",
         {"vmissing:A"},
         {{WiringCheck::MissingPhase, Verdict::Fault, Advice::CheckVoltageLead, Subject::A}},
         {WiringCheck::VoltageUnbalance, WiringCheck::CtPolarity, WiringCheck::WrongPhase}},
        // Two elements: a reversed CT makes B's current sqrt(3) x the others', and the sign of
        // Q names it; swapped CTs cancel S.
        {"3p3w-unbalanced",
         {"ctreversed:A"},
         {{WiringCheck::CtPolarity, Verdict::Fault, Advice::CtReversed, Subject::A}},
         {}},
        {"3p3w-unbalanced",
         {"ctreversed:C"},
         {{WiringCheck::CtPolarity, Verdict::Fault, Advice::CtReversed, Subject::C}},
         {}},
        {"3p3w-unbalanced",
         {"ctswap:AC"},
         {{WiringCheck::WrongPhase, Verdict::Fault, Advice::CtsSwapped, Subject::CA}},
         {WiringCheck::CtPolarity}},
        // A reversed lead of A or C stretches CA to sqrt(3) x the others.
        {"3p3w-unbalanced",
         {"vreversed:A"},
         {{WiringCheck::VoltageUnbalance, Verdict::Fault, Advice::VoltageLeadReversed, Subject::A}},
         {WiringCheck::CtPolarity, WiringCheck::WrongPhase}},
        {"3p3w-unbalanced",
         {"vreversed:C"},
         {{WiringCheck::VoltageUnbalance, Verdict::Fault, Advice::VoltageLeadReversed, Subject::C}},
         {WiringCheck::CtPolarity, WiringCheck::WrongPhase}},
        {"3p3w-unbalanced",
         {"export"},
         {{WiringCheck::CtPolarity, Verdict::Attention, Advice::ExportOrAllCtsReversed,
           Subject::Meter}},
         {}},
        {"3p3w-balanced",
         {"export"},
         {{WiringCheck::CtPolarity, Verdict::Attention, Advice::ExportOrAllCtsReversed,
           Subject::Meter}},
         {}},
        {"3p3w-unbalanced",
         {"ptlow"},
         {{WiringCheck::PtRatio, Verdict::Fault, Advice::CheckPtSetting, Subject::Meter}},
         {}},
        {"3p3w-unbalanced", {"lightload"}, {}, LightLoadUnknowns("3p3w-unbalanced")},
        {"3p3w-balanced",
         {"vmissing:C"},
         {{WiringCheck::MissingPhase, Verdict::Fault, Advice::CheckVoltageLead, Subject::C}},
         {WiringCheck::VoltageUnbalance, WiringCheck::CtPolarity}},
        {"3p3w-balanced", {"lightload"}, {}, LightLoadUnknowns("3p3w-balanced")},
    };
    rows.insert(rows.end(), faults.begin(), faults.end());
    return rows;
}

std::string NameOf(const Row& row) {
    std::string name = row.mode;
    for (const char* fault : row.faults) {
        name += std::string(" ") + fault;
    }
    return name;
}

TEST(WiringTable, EachFaultFlagsExactlyItsChecks) {
    for (const Row& row : Rows()) {
        WiringFaults faults;
        for (const char* fault : row.faults) {
            ASSERT_TRUE(AddWiringFault(fault, &faults)) << fault;
        }
        MeterModel model;
        model.SetRegister(meter::kSystemBlock + meter::kSysWiring,
                          *meter::WiringCodeOfName(row.mode));
        model.SetWiringFaults(faults);
        // Over a few minutes of the site's wander; the PT row's figure is the same voltage
        // (phase or line) every time.
        std::vector<double> ptFigures;
        for (const double step : {0.0, 7.0, 41.0, 113.0, 600.0}) {
            model.Advance(step);
            SCOPED_TRACE(NameOf(row) + " at step " + std::to_string(step));
            const meter::WiringReport report = meter::CheckWiring(ReadingOf(model));
            ASSERT_TRUE(report.mode);
            for (const meter::WiringFinding& f : report.Of(WiringCheck::PtRatio)) {
                if (f.measured > 0.0) {
                    ptFigures.push_back(f.measured);
                }
            }
            for (const WiringCheck check : ChecksOfMode(*report.mode)) {
                SCOPED_TRACE(KeyOf(check));
                const std::optional<Verdict> verdict = report.VerdictOf(check);
                ASSERT_TRUE(verdict) << "a check of the mode not produced";
                const auto flag = std::find_if(row.flagged.begin(), row.flagged.end(),
                                               [&](const Flag& f) { return f.check == check; });
                const bool unknown =
                    std::find(row.unknown.begin(), row.unknown.end(), check) != row.unknown.end();
                if (flag != row.flagged.end()) {
                    EXPECT_EQ(*verdict, flag->verdict);
                    for (const meter::WiringFinding& f : report.Of(check)) {
                        if (f.verdict == flag->verdict) {
                            EXPECT_EQ(f.advice, flag->advice);
                            EXPECT_EQ(f.suspect, flag->suspect);
                        }
                    }
                } else if (unknown) {
                    EXPECT_EQ(*verdict, Verdict::Unknown);
                } else {
                    EXPECT_EQ(*verdict, Verdict::Ok);
                }
            }
            // Nothing the mode does not have.
            for (const meter::WiringFinding& f : report.findings) {
                const auto checks = ChecksOfMode(*report.mode);
                EXPECT_NE(std::find(checks.begin(), checks.end(), f.check), checks.end())
                    << KeyOf(f.check);
            }
        }
        if (!ptFigures.empty()) {
            const auto [low, high] = std::minmax_element(ptFigures.begin(), ptFigures.end());
            EXPECT_LT(*high / *low, 1.05) << NameOf(row) << ": the PT figure changed kind";
        }
    }
}

// Putting the meter's PT right clears the PT fault: the fault is in the setting, not in the
// values the terminals see.
TEST(WiringTable, WritingTheRightPtClearsThePtFault) {
    MeterModel model;
    WiringFaults faults;
    ASSERT_TRUE(AddWiringFault("ptlow", &faults));
    model.SetWiringFaults(faults);
    EXPECT_EQ(model.Pt(), kMediumVoltagePt / 10);
    EXPECT_EQ(meter::CheckWiring(ReadingOf(model)).VerdictOf(WiringCheck::PtRatio), Verdict::Fault);
    model.SetRegister(meter::kSystemBlock + meter::kSysPt, kMediumVoltagePt);
    const meter::WiringReport report = meter::CheckWiring(ReadingOf(model));
    EXPECT_EQ(report.Worst(), Verdict::Ok);
    // The 10 kV site: its line voltage, or its phase voltage at 1/sqrt(3).
    const meter::WiringFinding pt = report.Of(WiringCheck::PtRatio).front();
    const double standard = (*pt.low + *pt.high) / 2.0;
    EXPECT_TRUE(std::abs(standard - 10000.0) < 1.0 ||
                std::abs(standard - 10000.0 / std::sqrt(3.0)) < 1.0)
        << standard;
    EXPECT_NEAR(pt.measured / standard, 1.0, 0.02);
}

// The worked case: a load at PF 0.9 lagging with the CTs of A and B swapped shows A a
// negative P at |PF| about 0.83 and B |PF| about 0.07; the swap of A and C and of B and C
// give the same pattern one phase on.
TEST(WiringTable, SwappedCtsFromThePhasorsGiveTheWorkedPowerFactors) {
    const meter::WiringMode mode = *meter::WiringModeOfCode(0);
    TerminalPhasors site;
    for (int p = 0; p < 3; ++p) {
        const double angle = -2.0 * std::numbers::pi / 3.0 * p;
        site.volts[p] = std::polar(230.0, angle);
        site.amps[p] = std::polar(4.0, angle - std::acos(0.9));
    }
    WiringFaults faults;
    ASSERT_TRUE(AddWiringFault("ctswap:AB", &faults));
    const ThreePhaseState swapped =
        MeterView(ApplyWiringFaults(site, meter::WiringSystem::ThreePhaseFourWire, faults), mode);
    EXPECT_NEAR(swapped.powerFactor[0], -0.827, 0.001);
    EXPECT_LT(swapped.watts[0], 0.0);
    EXPECT_NEAR(swapped.powerFactor[1], -0.073, 0.001);
    EXPECT_NEAR(swapped.powerFactor[2], 0.9, 1e-9);
    // Phase voltages and line voltages stay as they were; the totals are the phases' sums.
    EXPECT_NEAR(swapped.lineVolts[1], 230.0 * std::sqrt(3.0), 1e-9);
    EXPECT_NEAR(swapped.totalWatts, swapped.watts[0] + swapped.watts[1] + swapped.watts[2], 1e-9);

    faults = {};
    ASSERT_TRUE(AddWiringFault("ctreversed:B", &faults));
    const ThreePhaseState reversed =
        MeterView(ApplyWiringFaults(site, meter::WiringSystem::ThreePhaseFourWire, faults), mode);
    EXPECT_NEAR(reversed.powerFactor[1], -0.9, 1e-9);
    EXPECT_NEAR(reversed.voltAmps[1], 920.0, 1e-9);

    // A reversed lead of A: AB and CA read a phase voltage, BC stays a line voltage.
    faults = {};
    ASSERT_TRUE(AddWiringFault("vreversed:A", &faults));
    const ThreePhaseState lead =
        MeterView(ApplyWiringFaults(site, meter::WiringSystem::ThreePhaseFourWire, faults), mode);
    EXPECT_NEAR(lead.lineVolts[0], 230.0, 1e-9);  // CA
    EXPECT_NEAR(lead.lineVolts[1], 230.0, 1e-9);  // AB
    EXPECT_NEAR(lead.lineVolts[2], 230.0 * std::sqrt(3.0), 1e-9);
    EXPECT_NEAR(lead.powerFactor[0], -0.9, 1e-9);
}

TEST(WiringTable, FaultNamesAsMetersimTakesThem) {
    WiringFaults faults;
    for (const char* name : {"ctreversed:B", "ctswap:ab", "vreversed:A", "vmissing:C", "ptlow",
                             "lightload", "export"}) {
        EXPECT_TRUE(AddWiringFault(name, &faults)) << name;
    }
    EXPECT_EQ(faults.ctReversed, 0b010);
    EXPECT_EQ(faults.ctSwapFirst, 0);
    EXPECT_EQ(faults.ctSwapSecond, 1);
    EXPECT_EQ(faults.voltageReversed, 0b001);
    EXPECT_EQ(faults.voltageMissing, 0b100);
    EXPECT_TRUE(faults.ptTenTimesTooSmall && faults.lightLoad && faults.exporting);
    const WiringFaults before = faults;
    for (const char* name : {"ctreversed:D", "ctreversed:", "ctreversed:AB", "ctswap:AA",
                             "ctswap:A", "ctswap:ABC", "vmissing", "silence", "ptlow:1", ""}) {
        EXPECT_FALSE(AddWiringFault(name, &faults)) << name;
    }
    EXPECT_EQ(faults.ctReversed, before.ctReversed);
    EXPECT_EQ(faults.ctSwapFirst, before.ctSwapFirst);
}

}  // namespace
