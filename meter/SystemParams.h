// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Fields of the 38 data bytes of the system-parameter block (19 registers at 0x0300).
struct SystemParams {
    std::uint8_t slaveAddr = 0;  // byte 1
    std::uint8_t wiring = 0;     // byte 3
    std::uint8_t shown = 0;      // byte 11, only shown in the summary
    std::uint8_t exponent = 0;   // byte 13
    std::uint16_t pt = 0;        // bytes 14, 15
    std::uint16_t ct = 0;        // bytes 18, 19
    std::uint8_t accuracy = 0;   // byte 35
};

SystemParams ParseSystemParams(const std::uint8_t* data);

// 10^exponent for 0..6; nullopt beyond the table (the window then sets its scale to 0).
std::optional<int> DecimalScaleFor(std::uint8_t exponent);

// Edit 1064: "%d,%d,%d" of byte 11, the accuracy flag and the decimal scale.
std::string SystemParamSummary(std::uint8_t shown, std::uint8_t accuracy, int decimalScale);
