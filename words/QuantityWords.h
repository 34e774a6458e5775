// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "res/TextLookup.h"

// The names of the 34 measured quantities, as the window, its trend and the report give them
// ("A相电压", "Phase A voltage"), by the key of their decoding.

// The name of a quantity through `lookup` (its key when none is known).
std::string QuantityLabel(const std::string& key, TextLookup lookup = SourceText);
