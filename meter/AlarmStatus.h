// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

enum class AlarmQuantity : std::uint8_t { Voltage, Current };
// What a field says: 1 under, 2 over; 0 and 3 both read as normal.
enum class AlarmLevel : std::uint8_t { Normal, Under, Over };

// A field shown in a control of its own; the window words it.
struct AlarmField {
    int id;
    AlarmQuantity quantity;
    AlarmLevel level;

    bool operator==(const AlarmField&) const = default;
};

struct AlarmDecode {
    std::uint8_t volt[4] = {};  // 1 = alarm
    std::uint8_t curr[4] = {};
    // The fields with a control, in the order written: 1065, 1072, 1073, 1074, 1075, 1076,
    // 1077.
    std::vector<AlarmField> fields;
};

// Four 2-bit fields per byte, field 0 in bits 7-6: 1 under, 2 over, 0 and 3 normal.
AlarmDecode DecodeAlarmBytes(std::uint8_t voltageStatus, std::uint8_t currentStatus);

// The flag that colours control `id` (1064, 1065, 1072..1077), or nullopt for any other id.
std::optional<bool> AlarmFlagForControl(int id, const std::uint8_t (&volt)[4],
                                        const std::uint8_t (&curr)[4]);
