// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>

#include "meter/Reading.h"

namespace meter {

// One reading from several: each quantity is the lower median of its values, taken whole
// from the reading that has it (value, text and resolution stay together, so the text is
// the meter's own); the settings and power scale are those of the last reading. Readings
// whose quantities are not the same 34 as the last one's are left out. nullopt for none.
std::optional<Reading> MedianReading(std::span<const Reading> readings);

}  // namespace meter
