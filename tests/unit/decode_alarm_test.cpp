// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "meter/AlarmStatus.h"
#include "monitor/MeterTexts.h"
#include "res/resource.h"
#include "tests/unit/control_text_print.h"

namespace {

using Flags = std::array<int, 4>;
using StatusTexts = std::array<const char*, 4>;

// Checks how the two alarm bytes become flags, texts and colours. Each row of the table goes
// through DecodeAlarmBytes, whose flags are compared directly and whose fields are turned into
// texts by AlarmText. The last tests hand flag arrays to AlarmFlagForControl, which picks the flag
// behind a control's colour. Voltage field 0 is the odd one throughout: it has a flag but no text.
struct AlarmCase {
    const char* name;
    std::uint8_t voltage;
    std::uint8_t current;
    Flags volt;
    Flags curr;
    StatusTexts voltTexts;  // field 0 has no control: nullptr
    StatusTexts currTexts;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AlarmCase. Failures then show the row's name instead of its raw bytes.
void PrintTo(const AlarmCase& c, std::ostream* os) {
    *os << c.name;
}

class DecodeAlarm : public ::testing::TestWithParam<AlarmCase> {};

TEST_P(DecodeAlarm, FlagsAndTexts) {
    const AlarmCase& c = GetParam();
    const AlarmDecode d = DecodeAlarmBytes(c.voltage, c.current);
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(d.volt[f], c.volt[static_cast<std::size_t>(f)]) << "voltage field " << f;
        EXPECT_EQ(d.curr[f], c.curr[static_cast<std::size_t>(f)]) << "current field " << f;
    }
    // The order counts, since the vectors are compared whole: voltage fields 1 to 3, then current
    // fields 0 to 3. Voltage entry 0 is left out because it is null and no text can be built from
    // it.
    const std::vector<ControlText> expected = {
        {IDC_VOLT_STATUS_1, c.voltTexts[1]}, {IDC_VOLT_STATUS_2, c.voltTexts[2]},
        {IDC_VOLT_STATUS_3, c.voltTexts[3]}, {IDC_CURR_STATUS_0, c.currTexts[0]},
        {IDC_CURR_STATUS_1, c.currTexts[1]}, {IDC_CURR_STATUS_2, c.currTexts[2]},
        {IDC_CURR_STATUS_3, c.currTexts[3]},
    };
    std::vector<ControlText> shown;
    for (const AlarmField& field : d.fields) {
        shown.push_back({field.id, AlarmText(field)});
    }
    EXPECT_EQ(shown, expected);
}

constexpr StatusTexts kAllNormal = {nullptr, "正常", "正常", "正常"};
constexpr StatusTexts kCurrAllNormal = {"正常", "正常", "正常", "正常"};

// Each field is two bits: 1 is under, 2 is over, 0 and 3 are normal. 0x5A is 01 01 10 10, so
// fields 0 and 1 are under, 2 and 3 over, and all four flags are set. The names become part of the
// test names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Bytes, DecodeAlarm,
    ::testing::Values(
        AlarmCase{"all_clear", 0x00, 0x00, {0, 0, 0, 0}, {0, 0, 0, 0}, kAllNormal, kCurrAllNormal},
        AlarmCase{"voltage_5A",
                  0x5A,
                  0x00,
                  {1, 1, 1, 1},
                  {0, 0, 0, 0},
                  {nullptr, "欠压", "过压", "过压"},
                  kCurrAllNormal},
        AlarmCase{"every_field_three_is_normal",
                  0xFF,
                  0xFF,
                  {0, 0, 0, 0},
                  {0, 0, 0, 0},
                  kAllNormal,
                  kCurrAllNormal},
        // Field 0 only flags: it colours 1064 and writes no text.
        AlarmCase{"voltage_field0_only",
                  0x40,
                  0x00,
                  {1, 0, 0, 0},
                  {0, 0, 0, 0},
                  kAllNormal,
                  kCurrAllNormal},
        AlarmCase{"current_field0_over",
                  0x00,
                  0x80,
                  {0, 0, 0, 0},
                  {1, 0, 0, 0},
                  kAllNormal,
                  {"过流", "正常", "正常", "正常"}},
        AlarmCase{"current_5A",
                  0x00,
                  0x5A,
                  {0, 0, 0, 0},
                  {1, 1, 1, 1},
                  kAllNormal,
                  {"欠流", "欠流", "过流", "过流"}},
        // Fields 0, 1, 2, 3 in bits 7-6 down to 1-0.
        AlarmCase{"field_positions",
                  0x1B,
                  0xE4,
                  {0, 1, 1, 0},
                  {0, 1, 1, 0},
                  {nullptr, "欠压", "过压", "正常"},
                  {"正常", "过流", "欠流", "正常"}}),
    [](const auto& row) { return std::string(row.param.name); });

// Each coloured control follows its own flag and no other.
TEST(AlarmFlagForControl, EachControlFollowsItsFlag) {
    struct Binding {
        int id;
        bool voltage;
        int field;
    };
    // The system summary takes voltage field 0, the one without a text of its own.
    const Binding bindings[] = {
        {IDC_SYS_SUMMARY, true, 0},    {IDC_VOLT_STATUS_1, true, 1},  {IDC_VOLT_STATUS_2, true, 2},
        {IDC_VOLT_STATUS_3, true, 3},  {IDC_CURR_STATUS_0, false, 0}, {IDC_CURR_STATUS_1, false, 1},
        {IDC_CURR_STATUS_2, false, 2}, {IDC_CURR_STATUS_3, false, 3},
    };
    // Raises one flag at a time and asks all eight controls, so a control tied to the wrong field
    // or to the wrong byte fails twice: once when its own flag is up and once for the other.
    for (const Binding& set : bindings) {
        std::uint8_t volt[4] = {};
        std::uint8_t curr[4] = {};
        (set.voltage ? volt : curr)[set.field] = 1;
        for (const Binding& asked : bindings) {
            const std::optional<bool> flag = AlarmFlagForControl(asked.id, volt, curr);
            // Has to stop the test here, as the next line reads the optional's value.
            ASSERT_TRUE(flag.has_value()) << asked.id;
            EXPECT_EQ(*flag, asked.id == set.id) << "flag of " << set.id << ", asked " << asked.id;
        }
    }
}

TEST(AlarmFlagForControl, OtherControlsAreNotColoured) {
    // With every flag raised, a control bound by mistake would return a value. The expected answer
    // is no value at all, which is different from false.
    const std::uint8_t all[4] = {1, 1, 1, 1};
    for (int id : {IDC_VOLT_A, IDC_PORT_SUMMARY, IDC_RUN, 1066, 1071, 1078, IDC_REFRESH_URG}) {
        EXPECT_FALSE(AlarmFlagForControl(id, all, all).has_value()) << id;
    }
}

}  // namespace
