// SPDX-License-Identifier: GPL-3.0-or-later
// The two status bytes decoded into flags, levels and colours, against the field layout.
// Input: voltage status, current status, then control ids (16 bits each) to colour.

#include <optional>

#include "fuzz/FuzzSeeds.h"
#include "meter/AlarmStatus.h"
#include "res/resource.h"

namespace {

// Checks the alarm decoder against an independent reading of the two status bytes. Each byte holds
// four two-bit fields, field 0 in the top bits, and the values 1 and 2 count as alarms: 0x1B holds
// 0, 1, 2, 3, so only fields 1 and 2 do. The target decodes both bytes, compares flags and field
// levels, then uses the remaining input as control ids.
bool Alarm(std::uint8_t status, int field) {
    const int value = (status >> (6 - 2 * field)) & 3;
    return value == 1 || value == 2;
}

std::vector<FuzzBytes> Seeds() {
    std::vector<FuzzBytes> seeds;
    // The first four set every field to the same value, 0 to 3; the last two hold all four values
    // in rising and falling order.
    for (const int status : {0x00, 0x55, 0xAA, 0xFF, 0x1B, 0xE4}) {
        seeds.push_back(FuzzWriter()
                            .Byte(static_cast<std::uint8_t>(status))
                            .Byte(static_cast<std::uint8_t>(~status))
                            .Word(1065)
                            .Bytes());
    }
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIfAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Missing bytes read as zero, so even an empty input is decoded and checked.
    FuzzReader in(data, size);
    const std::uint8_t volt = in.Byte();
    const std::uint8_t curr = in.Byte();
    const AlarmDecode decoded = DecodeAlarmBytes(volt, curr);
    FUZZ_CHECK(decoded.fields.size() == 7);
    for (int field = 0; field < 4; ++field) {
        FUZZ_CHECK((decoded.volt[field] == 1) == Alarm(volt, field));
        FUZZ_CHECK((decoded.curr[field] == 1) == Alarm(curr, field));
        // Rejects flags above 1, which the comparisons with 1 would take for unset.
        FUZZ_CHECK(decoded.volt[field] <= 1 && decoded.curr[field] <= 1);
    }
    // Each field's control is coloured exactly when the field reads under or over.
    for (const AlarmField& field : decoded.fields) {
        const std::optional<bool> flag = AlarmFlagForControl(field.id, decoded.volt, decoded.curr);
        FUZZ_CHECK(flag.has_value() && *flag == (field.level != AlarmLevel::Normal));
    }
    while (!in.Empty()) {
        // The signed cast also tries negative ids: 0xFFFF becomes -1. A lone last byte is the high
        // half, so 0x04 gives 1024.
        const int id = static_cast<std::int16_t>(in.Word());
        const bool coloured = id == IDC_SYS_SUMMARY || id == IDC_VOLT_STATUS_1 ||
                              id == IDC_VOLT_STATUS_2 || id == IDC_VOLT_STATUS_3 ||
                              id == IDC_CURR_STATUS_0 || id == IDC_CURR_STATUS_1 ||
                              id == IDC_CURR_STATUS_2 || id == IDC_CURR_STATUS_3;
        FUZZ_CHECK(AlarmFlagForControl(id, decoded.volt, decoded.curr).has_value() == coloured);
    }
    return 0;
}
