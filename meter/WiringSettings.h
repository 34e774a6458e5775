// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace meter {

// A closed range of a figure, e.g. a frequency band.
struct Band {
    double low;
    double high;
};

// The standard system voltages the PT ratio is judged against, line values in volts: GB/T 156's
// 0.38, 0.66, 1.14, 3, 6, 10, 20, 35, 66, 110, 220, 330 and 500 kV, and IEC 60038's 0.4 and
// 0.69 kV.
inline const std::vector<double>& StandardSystemVolts() {
    static const std::vector<double> volts = {
        380.0,   400.0,   660.0,   690.0,    1140.0,   3000.0,   6000.0,   10000.0,
        20000.0, 35000.0, 66000.0, 110000.0, 220000.0, 330000.0, 500000.0,
    };
    return volts;
}

// The range `meterctl check --nominal` and the window's field take, kV (line).
inline constexpr double kNominalKvMin = 0.1;
inline constexpr double kNominalKvMax = 1000.0;

// A nominal line voltage as the engineer writes it, in kV: digits with at most one decimal
// point ("10", "0.4", ".69"), within the range; nullopt for anything else.
std::optional<double> ParseNominalKv(std::string_view text);

// The CT rated secondaries a meter's current inputs come in, A.
inline constexpr double kRatedSecondaries[] = {5.0, 1.0};

// The thresholds of the wiring check. Figures are fractions (0.02 is 2 %), volts, amps,
// degrees or hertz; docs/wiring-check.md lists them with their defaults.
struct WiringSettings {
    // Missing phase: a phase voltage below this share of the mean of the others.
    double missingVoltageShare = 0.20;

    // The CT's rated secondary, 5 A or 1 A: the current checks are judged when the largest
    // secondary current (value / CT) reaches judgedCurrentShare of it; a phase below
    // noCurrentShare of it then has no current (异常), one below judgedCurrentShare a small
    // one (注意).
    double ctRatedSecondaryAmps = 5.0;
    double judgedCurrentShare = 0.10;
    double noCurrentShare = 0.01;

    // PT ratio: the primary voltage within this tolerance of a standard system voltage, or of
    // the nominal the engineer entered (which then replaces the list). Both are line values;
    // a phase voltage meets one at its 1/sqrt(3) (230 V for the 400 V of 0.23/0.4 kV).
    std::vector<double> standardVolts = StandardSystemVolts();
    double nominalVolts = 0.0;  // line, 0: none entered
    double ptTolerance = 0.10;

    // CT ratio: the secondary current above this many times the CT's rated secondary means a
    // ratio too small or a 1 A / 5 A mix-up.
    double ctOverload = 1.2;

    // Line/phase ratio (three-phase four-wire): sqrt(3) within this tolerance; a ratio within
    // nearOneBand of 1.0 means a reversed voltage lead or a phase on the wrong terminal.
    double linePhaseTolerance = 0.05;
    double nearOneBand = 0.10;

    // Three-wire: one line voltage this many times each of the other two is a voltage lead
    // reversed at the meter (sqrt(3) for a lead of A or C).
    Band reversedLeadRatio = {1.5, 1.9};

    // Voltage unbalance of the line voltages: 注意 above the negative-sequence ratio, 异常
    // above the largest deviation from the mean over the mean.
    double negativeSequenceLimit = 0.02;
    double nemaLimit = 0.03;

    // The phases' power factors: |PF| below this is low. Phases agree when their angles (the
    // current behind the voltage, from P and Q) are within sameAngleDegrees: a reversed CT
    // turns its phase by 180 degrees, swapped CTs turn two by 120.
    double lowPowerFactor = 0.55;
    double sameAngleDegrees = 30.0;

    // Three-wire: the total S over what the currents of A and C carry at the line voltage
    // (sqrt(3) U I when balanced) below this is swapped CTs; B's current over what A's and C's
    // leave (I when balanced) above this is a reversed CT (sqrt(3) I).
    // Where B's current is at its register's top, S below threeWireReversedShare (but not
    // below threeWireApparentShare) is the reversed CT (1/sqrt(3) when balanced).
    double threeWireApparentShare = 0.5;
    double threeWireCurrentBRatio = 1.366;  // halfway from 1 to sqrt(3)
    double threeWireReversedShare = 0.8;

    // Consistency: S against V x I, P^2 + Q^2 against S^2 and the totals against the phases
    // agree within this share plus the registers' resolution.
    double consistencyTolerance = 0.02;
    std::vector<Band> frequencyBands = {{49.5, 50.5}, {59.5, 60.5}};
};

}  // namespace meter
