// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

namespace meter {

// A closed range of a figure, e.g. a frequency band.
struct Band {
    double low;
    double high;
};

// The thresholds of the wiring check. Figures are fractions (0.02 is 2 %), volts, amps,
// watts or hertz; the README lists them with their defaults.
struct WiringSettings {
    // Missing phase: a phase voltage below this share of the mean of the others.
    double missingVoltageShare = 0.20;
    // Missing phase: a phase current below this share of the mean of the others, while they
    // carry the minimum load.
    double missingCurrentShare = 0.05;

    // PT ratio: the primary phase or line voltage within this tolerance of a standard system
    // voltage, or of the nominal the engineer entered (which then replaces the list). The
    // standards are line values: a phase voltage meets one at its 1/sqrt(3) (230 V for the
    // 400 V of 0.23/0.4 kV). The nominal is met by a phase or a line voltage as it stands.
    std::vector<double> standardVolts = {400.0, 6000.0, 10000.0, 20000.0, 35000.0};
    double nominalVolts = 0.0;  // 0: none entered
    double ptTolerance = 0.10;

    // CT ratio: the secondary current (value / CT) above this many times the CT's rated
    // secondary means a ratio too small or a 1 A / 5 A mix-up.
    double ctRatedSecondaryAmps = 5.0;
    double ctOverload = 1.2;

    // Line/phase ratio (three-phase four-wire): sqrt(3) within this tolerance; a ratio within
    // nearOneBand of 1.0 means a reversed voltage lead or a phase on the wrong terminal.
    double linePhaseTolerance = 0.05;
    double nearOneBand = 0.10;

    // Voltage unbalance of the line voltages: 注意 above the negative-sequence ratio, 异常
    // above the largest deviation from the mean over the mean.
    double negativeSequenceLimit = 0.02;
    double nemaLimit = 0.03;

    // Below this load (the sum of the phases' |P|, or |P| of the total where the meter has
    // no phase powers) the current checks cannot be judged.
    double minimumLoadWatts = 1000.0;

    // Current on the wrong phase: |PF| below this on a phase, or a negative P at a |PF| not
    // below it.
    double wrongPhasePowerFactor = 0.55;

    // Consistency: S against V x I, P^2 + Q^2 against S^2 and the totals against the phases
    // agree within this share plus the registers' resolution.
    double consistencyTolerance = 0.02;
    std::vector<Band> frequencyBands = {{49.5, 50.5}, {59.5, 60.5}};
};

}  // namespace meter
