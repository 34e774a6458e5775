// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the window shows of the settings block (meter/Reading.h parses it).

// 10^exponent for 0..6; nullopt beyond the table (the window then sets its scale to 0).
std::optional<int> DecimalScaleFor(std::uint8_t exponent);

// Edit 1064: "%d,%d,%d" of byte 11, the accuracy flag and the decimal scale.
std::string SystemParamSummary(std::uint8_t shown, std::uint8_t accuracy, int decimalScale);
