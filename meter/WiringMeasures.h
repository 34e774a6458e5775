// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "meter/MeterMap.h"

namespace meter {

// What a wiring mode measures, as the wiring check takes it; what it does not measure reads
// 0. Bits: phase A 1, B 2, C 4; line voltage AB 1, BC 2, CA 4.
struct ModeMeasures {
    std::uint8_t phaseVolts = 0;
    std::uint8_t lineVolts = 0;
    std::uint8_t currents = 0;
    bool phasePowers = false;  // P, Q, S and PF per measured phase
};

ModeMeasures MeasuresOf(const WiringMode& mode);

}  // namespace meter
