// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/AlarmStatus.h"

#include "res/resource.h"

namespace {

// Splits two status bytes into eight 2-bit fields and turns each into an alarm flag and, where the
// field has a text control, a level for that control. DecodeAlarmBytes runs Field and then Level
// on each; AlarmFlagForControl maps a control id back to its flag in arrays of the same layout. A
// field number must be 0 to 3, giving shifts of 6, 4, 2 and 0: 0x90 (10 01 00 00) holds 2 in field
// 0 and 1 in field 1.
std::uint8_t Field(std::uint8_t status, int field) {
    return static_cast<std::uint8_t>(status >> (6 - 2 * field) & 0x03);
}

AlarmLevel Level(std::uint8_t value) {
    switch (value) {
        case 1:
            return AlarmLevel::Under;
        case 2:
            return AlarmLevel::Over;
        default:
            return AlarmLevel::Normal;
    }
}

// Voltage field 0 has a flag but no text control of its own.
constexpr int kVoltageTextControls[4] = {0, IDC_VOLT_STATUS_1, IDC_VOLT_STATUS_2,
                                         IDC_VOLT_STATUS_3};
constexpr int kCurrentTextControls[4] = {IDC_CURR_STATUS_0, IDC_CURR_STATUS_1, IDC_CURR_STATUS_2,
                                         IDC_CURR_STATUS_3};

}  // namespace

AlarmDecode DecodeAlarmBytes(std::uint8_t voltageStatus, std::uint8_t currentStatus) {
    AlarmDecode out;
    out.fields.reserve(7);
    for (int field = 0; field < 4; ++field) {
        const AlarmLevel level = Level(Field(voltageStatus, field));
        out.volt[field] = level != AlarmLevel::Normal ? 1 : 0;
        // Skips voltage field 0, which leaves 3 + 4 = 7 entries, the number reserved above. Normal
        // levels are listed too, so each text control gets an entry on every decode.
        if (kVoltageTextControls[field] != 0) {
            out.fields.push_back({kVoltageTextControls[field], AlarmQuantity::Voltage, level});
        }
    }
    for (int field = 0; field < 4; ++field) {
        const AlarmLevel level = Level(Field(currentStatus, field));
        out.curr[field] = level != AlarmLevel::Normal ? 1 : 0;
        out.fields.push_back({kCurrentTextControls[field], AlarmQuantity::Current, level});
    }
    return out;
}

std::optional<bool> AlarmFlagForControl(int id, const std::uint8_t (&volt)[4],
                                        const std::uint8_t (&curr)[4]) {
    switch (id) {
        // Voltage field 0 has no text control, so its flag is found under the summary's id.
        case IDC_SYS_SUMMARY:
            return volt[0] != 0;
        case IDC_VOLT_STATUS_1:
            return volt[1] != 0;
        case IDC_VOLT_STATUS_2:
            return volt[2] != 0;
        case IDC_VOLT_STATUS_3:
            return volt[3] != 0;
        case IDC_CURR_STATUS_0:
            return curr[0] != 0;
        case IDC_CURR_STATUS_1:
            return curr[1] != 0;
        case IDC_CURR_STATUS_2:
            return curr[2] != 0;
        case IDC_CURR_STATUS_3:
            return curr[3] != 0;
        default:
            return std::nullopt;
    }
}
