// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "meter/MeterMap.h"
#include "meter/Reading.h"

// Readings made by hand for the tests of what takes a reading: a decoded block of zeros at
// the given settings, whose values a test then sets by key.

// Every quantity 0, with the resolutions the decoder gives at these ratios.
inline meter::Reading Blank(std::uint8_t wiring, std::uint16_t pt = 1, std::uint16_t ct = 1) {
    const std::uint8_t zeros[2 * meter::kMeasureRegisters] = {};
    meter::SettingsBlock settings;
    settings.wiring = wiring;
    settings.pt = pt;
    settings.ct = ct;
    return meter::BuildReading(settings, zeros, meter::kPowerScaleAfterSettingsRead);
}

inline void Set(meter::Reading& reading, std::string_view key, double value) {
    for (Measurement& m : reading.quantities) {
        if (key == m.key) {
            m.value = value;
            return;
        }
    }
    ADD_FAILURE() << "no quantity " << key;
}
