// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "meter/ControlText.h"

struct AlarmDecode {
    std::uint8_t volt[4] = {};  // 1 = alarm
    std::uint8_t curr[4] = {};
    // Texts in the order written: 1065, 1072, 1073, 1074, 1075, 1076, 1077 (the source texts;
    // the window translates them).
    std::vector<ControlText> texts;
};

// Four 2-bit fields per byte, field 0 in bits 7-6: 1 under, 2 over, 0 and 3 normal.
AlarmDecode DecodeAlarmBytes(std::uint8_t voltageStatus, std::uint8_t currentStatus);

// The flag that colours control `id` (1064, 1065, 1072..1077), or nullopt for any other id.
std::optional<bool> AlarmFlagForControl(int id, const std::uint8_t (&volt)[4],
                                        const std::uint8_t (&curr)[4]);
