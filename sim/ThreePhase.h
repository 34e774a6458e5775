// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <cstdint>

#include "meter/MeterMap.h"

struct SiteLoad;

// What the meter shows: phase voltages near 230 V 120 degrees apart, 50 Hz, a lagging
// current in each phase, as the measurement block carries them. Lines are CA, AB, BC (the
// order of the block).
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

// The voltages (to neutral) and currents (into the CT inputs) at the meter's terminals, on
// the secondary side: what the meter measures before it computes anything.
struct TerminalPhasors {
    std::complex<double> volts[3];
    std::complex<double> amps[3];
    double hertz = 50.0;
};

// The simulated site wired for `system`, at the terminals. Deterministic in time, so tests
// can predict it. Four-wire: a balanced-ish load on three phases; three-wire: the same
// without a neutral (the currents sum to 0); single-phase two-wire: one phase with a load
// above 1 kW; single-phase three-wire: phases A and B in opposition. A load given replaces
// the usual wandering one with its steady currents (on a three-wire site, A's and C's).
TerminalPhasors SiteAt(double seconds, meter::WiringSystem system, const SiteLoad* load = nullptr);

// What a meter in `mode` computes from its terminals: per phase P + jQ = V x conj(I),
// S = |V| |I|, PF = P / S (1 with nothing flowing); line voltages from phasor differences;
// totals as sums. A balanced mode measures one element and multiplies; a three-wire meter
// measures A and C against B and has no phase voltages or phase powers. What the mode does
// not measure reads 0.
ThreePhaseState MeterView(const TerminalPhasors& at, const meter::WiringMode& mode);

// The clean four-wire site as an unbalanced four-wire meter shows it.
ThreePhaseState ThreePhaseAt(double seconds);

// The measurement block as the meter sends it, scaled for PT = CT = 1 and a power
// multiplier of 4: volts x 100, amps x 10000, W and var x 10 / 4, VA x 5, PF x 10000,
// Hz / 0.00106813, energies in Wh as 32-bit values low word first. Values outside a
// register's range are clamped to it.
void EncodeMeasurements(const ThreePhaseState& state, const std::uint32_t (&energyWh)[4],
                        std::uint16_t (&registers)[meter::kMeasureRegisters]);
