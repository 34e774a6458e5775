// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "meter/MeterMap.h"
#include "meter/Reading.h"
#include "meter/WiringSettings.h"

// The wiring check: rules on one reading (or the median of several, meter/MedianReading.h)
// that tell a reversed CT, swapped CTs, a voltage lead on the wrong terminal, a missing phase
// or a wrong PT/CT ratio from the 34 values. Kinds and numbers only; the keys and words of
// each kind are a table of words/WiringWords.cpp (a kind's count here sizes it), the colours
// are made above.

namespace meter {

// How bad, in Severity() order: Ok, Unknown, Attention, Fault.
enum class Verdict {
    Ok,         // 正常
    Attention,  // 注意
    Fault,      // 异常
    Unknown,    // 无法判断
};
inline constexpr std::size_t kVerdictCount = static_cast<std::size_t>(Verdict::Unknown) + 1;

// The checks, in the order a report lists them. The last four are the consistency checks:
// decoding, scaling or meter trouble, never more than Attention.
enum class WiringCheck {
    MissingPhase,      // a phase voltage, or a phase current, missing
    PtRatio,           // the primary voltage against the standard system voltages
    CtRatio,           // the secondary current against the CT's rated secondary
    LinePhaseRatio,    // line over phase voltage per pair, sqrt(3)
    VoltageUnbalance,  // of the line voltages: negative sequence and largest deviation
    CtPolarity,        // one phase's active power negative, or all of them
    WrongPhase,        // a current on another phase's CT
    ApparentPower,     // S = V x I per phase
    PowerTriangle,     // P^2 + Q^2 = S^2 per phase (of the totals where there are no phases)
    Totals,            // the totals against the phases
    Frequency,         // within a standard band
};
inline constexpr std::size_t kWiringCheckCount =
    static_cast<std::size_t>(WiringCheck::Frequency) + 1;

// What a finding measured, or what its advice points at: the meter as a whole, a phase, or
// the pair of phases of a line voltage.
enum class Subject { Meter, A, B, C, AB, BC, CA };
inline constexpr std::size_t kSubjectCount = static_cast<std::size_t>(Subject::CA) + 1;

// The kind of a finding's figure and of its limits.
enum class Figure {
    VoltageShare,      // a phase (or line) voltage over the mean of the others
    CurrentShare,      // a phase current over the mean of the others
    PrimaryVolts,      // the primary phase or line voltage, V; limits: a standard voltage ±
    SecondaryAmps,     // value / CT, A: the largest phase's, or a phase's
    LinePhaseRatio,    // line voltage over the mean of its two phase voltages
    NegativeSequence,  // |V2| / |V1| of the line voltages, a fraction
    NemaUnbalance,     // largest deviation from the mean over the mean, a fraction
    LoadWatts,         // the load shown in the summary, W
    ActivePower,       // W: the phase's, or the sum of the phases judged
    PowerFactor,       // |PF|, the lowest of the phases judged
    Deviation,         // |measured - expected| / expected; the limit includes the resolution
    Hertz,             // Hz; limits: the nearest band
    ApparentShare,     // three-wire: S total over what the currents carry at the line voltage
    CurrentBRatio,     // three-wire: B's current over what A's and C's leave 120 degrees apart
};
inline constexpr std::size_t kFigureCount = static_cast<std::size_t>(Figure::CurrentBRatio) + 1;

// What to look at: the advice line made above meter/ names `suspect` with it.
enum class Advice {
    None,                    // nothing to do
    NeedMoreLoad,            // too little current to judge: judge again with more load
    FixVoltageFirst,         // cannot be judged while a voltage is missing or a lead wrong
    FixCtSwapFirst,          // explained by the current on the wrong phase
    CheckVoltageLead,        // no voltage on the phase: lead, fuse, terminal
    CheckCurrentCircuit,     // no current on the phase: CT circuit open or still shorted
    CheckPtSetting,          // PT ratio wrong? (with the factor that would fit, when one does)
    CheckCtSetting,          // CT ratio too small, or a 1 A / 5 A mix-up
    VoltageLeadReversed,     // reversed voltage lead, or a phase on the wrong terminal
    CheckVoltageLeads,       // the pair's voltage leads
    SupplyUnbalanced,        // the supply (or its leads and fuses) unbalanced
    CtReversed,              // CT of the phase reversed (S1/S2 swapped)
    ExportOrAllCtsReversed,  // power flowing out, or every CT reversed or rotated
    CtsSwapped,              // CTs of the pair swapped, or on the wrong phases (all three)
    CurrentOnWrongPhase,     // the phase's CT on another phase, or a load of low PF
    MeterOrDecoding,         // decoding, scaling or meter trouble
    LowPowerFactorLoad,      // the same low PF lagging on every phase: the load's, not a fault
    CapacitiveOrCtsRotated,  // the same low PF leading on every phase: check with a resistive load
    LowCurrent,              // a small but real current on the phase: the load or the CT ratio
};
inline constexpr std::size_t kAdviceCount = static_cast<std::size_t>(Advice::LowCurrent) + 1;

// A PT setting that would fit: the meter's PT times `factor` makes the primary voltage the
// standard (or nominal) `volts`, a line value.
struct PtFit {
    double factor;
    double volts;
};

struct WiringFinding {
    WiringCheck check;
    Subject subject;  // what the figure was measured on
    Verdict verdict;
    Figure figure;
    double measured;
    std::optional<double> low;   // the figure is expected at or above this
    std::optional<double> high;  // and at or below this
    Advice advice;
    Subject suspect;                          // the phase, pair or setting (Meter) the advice names
    std::optional<PtFit> fit = std::nullopt;  // CheckPtSetting: the factor that would fit
};

struct WiringReport {
    std::uint8_t wiringCode = 0;
    // nullopt: a wiring code the meter map does not know; then there are no findings.
    std::optional<WiringMode> mode;
    double loadWatts = 0.0;  // the phases' |P| summed (|P| of the total without phase powers)
    // The largest secondary current (value / CT) against the CT's rated secondary: below
    // the judged share of it the current checks cannot be judged.
    double largestSecondaryAmps = 0.0;
    double ctRatedSecondaryAmps = 5.0;
    bool lightLoad = false;
    // What the PT ratio was judged against: the nominal entered (line, V), or 0 for the
    // standard system voltages.
    double nominalVolts = 0.0;
    std::vector<WiringFinding> findings;  // in the order of WiringCheck

    // The findings of one check (several: per pair, or both unbalance figures).
    std::vector<WiringFinding> Of(WiringCheck check) const;
    // The worst verdict of a check (nullopt for a check not produced), or of all the checks
    // (Unknown for a report without findings): Fault there is what a caller fails on.
    std::optional<Verdict> VerdictOf(WiringCheck check) const;
    Verdict Worst() const;
};

WiringReport CheckWiring(const Reading& reading, const WiringSettings& settings = {});

// The checks produced in a wiring mode, in report order.
std::vector<WiringCheck> ChecksOfMode(const WiringMode& mode);

// 0 Ok, 1 Unknown, 2 Attention, 3 Fault.
int Severity(Verdict verdict);

// Every check, in report order.
std::vector<WiringCheck> AllWiringChecks();

}  // namespace meter
