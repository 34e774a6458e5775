// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

#include "meter/MeterMap.h"
#include "sim/ThreePhase.h"

enum class CtRotation { None, Abc, Acb };

// Wiring faults of the simulated site, applied to the phasors at the meter's terminals so
// that every value the meter computes from them stays consistent. Phases are 0 A, 1 B, 2 C;
// bit p of a mask is phase p. Several may be set at once.
struct WiringFaults {
    std::uint8_t ctReversed = 0;  // S1 and S2 of the phase's CT swapped
    int ctSwapFirst = -1;         // the CTs of two phases on each other's inputs
    int ctSwapSecond = -1;
    // All three CTs one phase on: A's on B's input, B's on C's, C's on A's (A→B→C), or A's
    // on C's, C's on B's, B's on A's (A→C→B).
    CtRotation ctRotation = CtRotation::None;
    std::uint8_t voltageReversed = 0;  // the phase's voltage lead reversed
    std::uint8_t voltageMissing = 0;   // the phase's voltage lead open
    // A medium-voltage site (10 kV through a 10000/100 V PT, ratio kMediumVoltagePt) whose
    // meter has its PT set ten times too small.
    bool ptTenTimesTooSmall = false;
    bool lightLoad = false;  // a hundredth of the load: tens of watts
    bool exporting = false;  // power flows out of the site

    bool Any() const;
};

// The PT ratio of the medium-voltage site of ptTenTimesTooSmall; the fault sets the meter's
// PT register to a tenth of it.
constexpr std::uint16_t kMediumVoltagePt = 100;

// Adds a fault named as metersim takes it: "ctreversed:B", "ctswap:AB", "ctrotate:ABC",
// "ctrotate:ACB", "vreversed:A", "vmissing:C", "ptlow", "lightload", "export" (phases A, B, C).
// False for anything else, leaving *faults as it was.
bool AddWiringFault(std::string_view name, WiringFaults* faults);

// The terminals of a site wired for `system` with these faults. A missing lead reads the
// reference: neutral, or on a three-wire meter phase B (for B itself, midway between A and
// C, where the two inputs leave it). A reversed lead reverses that voltage against the
// reference (for B on a three-wire meter, both elements).
TerminalPhasors ApplyWiringFaults(TerminalPhasors at, meter::WiringSystem system,
                                  const WiringFaults& faults);
