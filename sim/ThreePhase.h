// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "meter/MeterMap.h"

// A balanced-ish three-phase load: phase voltages near 230 V 120 degrees apart, 50 Hz,
// a lagging current in each phase. Deterministic in time, so tests can predict it.
struct ThreePhaseState {
    double volts[3] = {};      // phase A, B, C
    double lineVolts[3] = {};  // CA, AB, BC (the order of the measurement block)
    double amps[3] = {};
    double powerFactor[3] = {};
    double watts[3] = {};
    double vars[3] = {};
    double voltAmps[3] = {};
    double zeroSequenceAmps = 0.0;
    double meanVolts = 0.0;
    double meanAmps = 0.0;
    double hertz = 0.0;
    double totalWatts = 0.0;
    double totalVars = 0.0;
    double totalVoltAmps = 0.0;
    double totalPowerFactor = 0.0;
};

ThreePhaseState ThreePhaseAt(double seconds);

// The measurement block as the meter sends it, scaled for PT = CT = 1 and a power
// multiplier of 4: volts x 100, amps x 10000, W and var x 10 / 4, VA x 5, PF x 10000,
// Hz / 0.00106813, energies in Wh as 32-bit values low word first. Values outside a
// register's range are clamped to it.
void EncodeMeasurements(const ThreePhaseState& state, const std::uint32_t (&energyWh)[4],
                        std::uint16_t (&registers)[meter::kMeasureRegisters]);
