// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "meter/MeasurementDecoder.h"

namespace meter {

// The 19-register settings block at 0x0300 as numbers.
struct SettingsBlock {
    std::uint8_t address = 0;
    std::uint8_t wiring = 0;
    std::uint16_t pt = 0;
    std::uint16_t ct = 0;
    std::uint8_t accuracy = 0;  // 0 class 0.5, anything else class 0.2
    std::uint8_t exponent = 0;  // decimal exponent, shown, not applied
    std::uint8_t shown = 0;     // byte 11
    // Inferred from the block: no document names these registers. The meter's own codes.
    std::uint8_t baudCode = 0;
    std::uint8_t parityCode = 0;
};

// The 38 data bytes of a settings reply.
SettingsBlock ParseSettingsBlock(const std::uint8_t* data);

// What a meter holding `held` holds once it has taken the write request `frame` (function 6,
// or 16 on a ratio's register pair, as the configuration commands build them): the address,
// wiring, PT, CT, accuracy flag and the baud and parity codes; any other request leaves the
// settings as they are.
SettingsBlock SettingsAfterWrite(SettingsBlock held, std::span<const std::uint8_t> frame);

// The power scale the window takes after every settings read.
inline constexpr int kPowerScaleAfterSettingsRead = 4;

// One measurement reply decoded with the settings it was scaled with.
struct Reading {
    SettingsBlock settings;
    int powerScale = kPowerScaleAfterSettingsRead;
    std::vector<Measurement> quantities;  // the 34, in the order of MeasurementColumns()

    // The quantity of that key, or null.
    const Measurement* Find(std::string_view key) const;
};

// The 82 data bytes of a measurement reply, scaled by the PT and CT of `settings`.
Reading BuildReading(const SettingsBlock& settings, const std::uint8_t* measureData,
                     int powerScale);

}  // namespace meter
