// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "link/ModbusFrames.h"
#include "meter/MeasurementDecoder.h"
#include "res/resource.h"
#include "tests/support/FrameBytes.h"
#include "tests/unit/control_text_print.h"

namespace {

constexpr int kDataBytes = 82;
using Block = std::array<std::uint8_t, kDataBytes>;

void SetRegister(Block& block, int reg, int value) {
    block[static_cast<std::size_t>(2 * reg)] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    block[static_cast<std::size_t>(2 * reg + 1)] = static_cast<std::uint8_t>(value & 0xFF);
}

std::string TextOf(const std::vector<ControlText>& texts, int id) {
    const auto it =
        std::find_if(texts.begin(), texts.end(), [id](const ControlText& t) { return t.id == id; });
    return it == texts.end() ? "<missing " + std::to_string(id) + ">" : it->text;
}

// One register row: the data bytes written from the register's offset, the ratios and k,
// and the text the row's control must show.
struct RowCase {
    const char* name;
    int reg;
    std::vector<std::uint8_t> bytes;
    unsigned pt;
    unsigned ct;
    int k;
    int control;
    const char* expected;
};

void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.name;
}

class DecodeRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(DecodeRow, ShowsExpectedText) {
    const RowCase& c = GetParam();
    Block block{};
    std::copy(c.bytes.begin(), c.bytes.end(), block.begin() + 2 * c.reg);
    const auto texts = DecodeMeasurementTexts(block.data(), c.pt, c.ct, c.k);
    EXPECT_EQ(TextOf(texts, c.control), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Voltage, DecodeRow,
    ::testing::Values(
        RowCase{"pt100_220", 0, {0x00, 0xDC}, 100, 1, 4, IDC_VOLT_A, "220.00 V"},
        RowCase{"exactly1000_stays_volts", 0, {0x03, 0xE8}, 100, 1, 4, IDC_VOLT_A, "1000.00 V"},
        RowCase{"above1000_kilovolts", 0, {0x03, 0xE9}, 100, 1, 4, IDC_VOLT_A, "1.00 KV"},
        RowCase{"largest_register", 0, {0xFF, 0xFF}, 1, 1, 4, IDC_VOLT_A, "655.35 V"},
        // 1.125 is exact in binary: printf rounds the tie to even.
        RowCase{"tie_rounds_to_even", 0, {0x2B, 0xF2}, 10, 1, 4, IDC_VOLT_A, "1.12 KV"},
        // A ratio above INT_MAX must scale as unsigned.
        RowCase{
            "pt_above_int_max", 1, {0x00, 0x01}, 4000000000u, 1, 4, IDC_LINEV_CA, "40000.00 KV"},
        RowCase{"line_ab", 9, {0x94, 0x70}, 1, 1, 4, IDC_LINEV_AB, "380.00 V"},
        RowCase{"all_phases", 25, {0x55, 0xF0}, 1, 1, 4, IDC_VOLT_SUM, "220.00 V"}),
    [](const auto& row) { return std::string(row.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Current, DecodeRow,
    ::testing::Values(
        RowCase{"ct1_500", 2, {0x01, 0xF4}, 1, 1, 4, IDC_CURR_A, "0.0500 A"},
        RowCase{"ct200_500", 2, {0x01, 0xF4}, 1, 200, 4, IDC_CURR_A, "10.0000 A"},
        RowCase{"ct200_largest", 2, {0xFF, 0xFF}, 1, 200, 4, IDC_CURR_A, "1.3107 KA"},
        // 1031.25 A exactly, 1.03125 KA: a tie at the fourth decimal.
        RowCase{"kiloamp_tie", 2, {0x00, 0x84}, 1, 78125, 4, IDC_CURR_A, "1.0312 KA"},
        RowCase{"pt_does_not_scale", 18, {0x27, 0x10}, 1000, 1, 4, IDC_CURR_C, "1.0000 A"},
        RowCase{"zero_sequence", 24, {0x00, 0x6F}, 1, 1, 4, IDC_CURR_ZERO, "0.0111 A"}),
    [](const auto& row) { return std::string(row.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Power, DecodeRow,
    ::testing::Values(
        RowCase{"active_250", 4, {0x00, 0xFA}, 1, 1, 4, IDC_P_A, "100.0 W"},
        RowCase{"active_minus250", 4, {0xFF, 0x06}, 1, 1, 4, IDC_P_A, "-100.0 W"},
        RowCase{"active_kilowatts", 4, {0x00, 0xFA}, 10, 10, 4, IDC_P_A, "10.0000 KW"},
        RowCase{"active_exactly_mega_stays_kilo",
                4,
                {0x00, 0xFA},
                100,
                100,
                4,
                IDC_P_A,
                "1000.0000 KW"},
        RowCase{"active_megawatts", 4, {0x00, 0xFB}, 100, 100, 4, IDC_P_A, "1.0040 MW"},
        RowCase{
            "active_negative_never_scaled", 4, {0xFF, 0x06}, 100, 100, 4, IDC_P_A, "-1000000.0 W"},
        RowCase{"active_k1", 4, {0x00, 0xFA}, 10, 10, 1, IDC_P_A, "2.5000 KW"},
        RowCase{"active_total", 28, {0x00, 0xFA}, 1, 1, 4, IDC_P_SUM, "100.0 W"},
        RowCase{"reactive_minus250", 6, {0xFF, 0x06}, 1, 1, 4, IDC_Q_A, "-100.0 Var"},
        RowCase{"reactive_kilovar", 14, {0x00, 0xFA}, 10, 10, 4, IDC_Q_B, "10.0000 KVar"},
        RowCase{"reactive_megavar", 22, {0x00, 0xFB}, 100, 100, 4, IDC_Q_C, "1.0040 MVar"},
        RowCase{"reactive_negative_never_scaled",
                30,
                {0xFF, 0x06},
                100,
                100,
                4,
                IDC_Q_SUM,
                "-1000000.0 Var"},
        RowCase{"apparent_1000", 7, {0x00, 0x32}, 10, 10, 4, IDC_S_A, "1000.0 VA"},
        RowCase{"apparent_kilo", 7, {0x00, 0x33}, 10, 10, 4, IDC_S_A, "1.0200 KVA"},
        // Apparent power takes no k: the same text with k 1 as with k 4.
        RowCase{"apparent_ignores_k", 15, {0x00, 0x33}, 10, 10, 1, IDC_S_B, "1.0200 KVA"},
        // Unsigned: 65535 is not -1.
        RowCase{"apparent_largest_mega", 31, {0xFF, 0xFF}, 100, 100, 4, IDC_S_SUM, "131.0700 MVA"}),
    [](const auto& row) { return std::string(row.param.name); });

INSTANTIATE_TEST_SUITE_P(
    FactorAndFrequency, DecodeRow,
    ::testing::Values(
        RowCase{"pf_one", 5, {0x27, 0x10}, 1, 1, 4, IDC_PF_A, "1.0000"},
        RowCase{"pf_866", 13, {0x03, 0x62}, 1, 1, 4, IDC_PF_B, "0.0866"},
        RowCase{"pf_most_negative", 21, {0x80, 0x00}, 1, 1, 4, IDC_PF_C, "-3.2768"},
        RowCase{"pf_ignores_ratios", 29, {0x27, 0x10}, 100, 100, 4, IDC_PF_SUM, "1.0000"},
        RowCase{"freq_zero", 27, {0x00, 0x00}, 1, 1, 4, IDC_FREQ, "0.000 Hz"},
        RowCase{"freq_largest", 27, {0xFF, 0xFF}, 1, 1, 4, IDC_FREQ, "70.000 Hz"},
        // 70/65535 would give 0.949 here: the factor is the decimal constant.
        RowCase{"freq_factor_not_70_over_65535", 27, {0x03, 0x78}, 1, 1, 4, IDC_FREQ, "0.948 Hz"}),
    [](const auto& row) { return std::string(row.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Energy, DecodeRow,
    ::testing::Values(
        RowCase{"low_word_one", 33, {0x00, 0x01, 0x00, 0x00}, 1, 1, 4, IDC_EP_FWD, "1.0 Wh"},
        RowCase{"high_word_one", 33, {0x00, 0x00, 0x00, 0x01}, 1, 1, 4, IDC_EP_FWD, "65.5360 KWh"},
        RowCase{
            "largest_unsigned", 33, {0xFF, 0xFF, 0xFF, 0xFF}, 1, 1, 4, IDC_EP_FWD, "4294.9673 MWh"},
        // 1031250 Wh is 1.03125 MWh exactly: a tie at the fourth decimal.
        RowCase{
            "megawatt_hour_tie", 33, {0xBC, 0x52, 0x00, 0x0F}, 1, 1, 4, IDC_EP_FWD, "1.0312 MWh"},
        RowCase{
            "no_k_in_energy", 33, {0x00, 0x64, 0x00, 0x00}, 10, 10, 4, IDC_EP_FWD, "10.0000 KWh"},
        RowCase{
            "reverse_zero_has_dash", 35, {0x00, 0x00, 0x00, 0x00}, 1, 1, 4, IDC_EP_REV, "-0.0 Wh"},
        RowCase{"reverse_kilo", 35, {0x00, 0x00, 0x00, 0x01}, 1, 1, 4, IDC_EP_REV, "-65.5360 KWh"},
        RowCase{"reverse_mega", 35, {0x00, 0x00, 0x00, 0x10}, 1, 1, 4, IDC_EP_REV, "-1.0486 MWh"},
        RowCase{
            "reactive_forward", 37, {0x03, 0xE8, 0x00, 0x00}, 1, 1, 4, IDC_EQ_FWD, "1000.0 Varh"},
        RowCase{"reactive_forward_kilo",
                37,
                {0x03, 0xE9, 0x00, 0x00},
                1,
                1,
                4,
                IDC_EQ_FWD,
                "1.0010 KVarh"},
        RowCase{"reactive_reverse_mega",
                39,
                {0x00, 0x01, 0x00, 0x00},
                1000,
                1001,
                4,
                IDC_EQ_REV,
                "-1.0010 MVarh"}),
    [](const auto& row) { return std::string(row.param.name); });

// The report's SI text beside the box's, from the same decoding: the SI spelling, and a
// negative value in the range of its magnitude where the box keeps it in the base unit.
TEST(SiText, TheBoxesRangesInSiSpellingAndNegativeValuesScaledAlike) {
    const struct {
        const char* name;
        int reg;
        std::vector<std::uint8_t> bytes;
        unsigned pt;
        unsigned ct;
        int control;
        const char* box;
        const char* si;
    } rows[] = {
        {"volts", 0, {0x00, 0xDC}, 100, 1, IDC_VOLT_A, "220.00 V", "220.00 V"},
        {"exactly_1000_volts", 0, {0x03, 0xE8}, 100, 1, IDC_VOLT_A, "1000.00 V", "1000.00 V"},
        {"kilovolts", 0, {0x03, 0xE9}, 100, 1, IDC_VOLT_A, "1.00 KV", "1.00 kV"},
        {"line_kilovolts", 1, {0x27, 0x10}, 100, 1, IDC_LINEV_CA, "10.00 KV", "10.00 kV"},
        {"kiloamps", 2, {0xFF, 0xFF}, 1, 200, IDC_CURR_A, "1.3107 KA", "1.3107 kA"},
        {"watts", 4, {0x00, 0xFA}, 1, 1, IDC_P_A, "100.0 W", "100.0 W"},
        {"negative_watts", 4, {0xFF, 0x06}, 1, 1, IDC_P_A, "-100.0 W", "-100.0 W"},
        {"kilowatts", 4, {0x00, 0xFA}, 10, 10, IDC_P_A, "10.0000 KW", "10.0000 kW"},
        {"negative_kilowatts", 4, {0xFF, 0x06}, 10, 10, IDC_P_A, "-10000.0 W", "-10.0000 kW"},
        {"negative_exactly_1000_w", 12, {0xF6, 0x3C}, 1, 1, IDC_P_B, "-1000.0 W", "-1000.0 W"},
        {"megawatts", 4, {0x00, 0xFB}, 100, 100, IDC_P_A, "1.0040 MW", "1.0040 MW"},
        {"negative_megawatts",
         28,
         {0xFF, 0x06},
         100,
         100,
         IDC_P_SUM,
         "-1000000.0 W",
         "-1000.0000 kW"},
        {"negative_beyond_mega",
         28,
         {0x80, 0x00},
         100,
         100,
         IDC_P_SUM,
         "-131072000.0 W",
         "-131.0720 MW"},
        {"kilovar", 14, {0x00, 0xFA}, 10, 10, IDC_Q_B, "10.0000 KVar", "10.0000 kvar"},
        {"negative_megavar",
         30,
         {0x80, 0x00},
         100,
         100,
         IDC_Q_SUM,
         "-131072000.0 Var",
         "-131.0720 Mvar"},
        {"kilo_va", 7, {0x00, 0x33}, 10, 10, IDC_S_A, "1.0200 KVA", "1.0200 kVA"},
        {"power_factor", 21, {0x80, 0x00}, 1, 1, IDC_PF_C, "-3.2768", "-3.2768"},
        {"hertz", 27, {0xFF, 0xFF}, 1, 1, IDC_FREQ, "70.000 Hz", "70.000 Hz"},
        {"kilowatt_hours",
         33,
         {0x00, 0x00, 0x00, 0x01},
         1,
         1,
         IDC_EP_FWD,
         "65.5360 KWh",
         "65.5360 kWh"},
        {"reverse_megawatt_hours",
         35,
         {0x00, 0x00, 0x00, 0x10},
         1,
         1,
         IDC_EP_REV,
         "-1.0486 MWh",
         "-1.0486 MWh"},
        {"reverse_zero", 35, {0x00, 0x00, 0x00, 0x00}, 1, 1, IDC_EP_REV, "-0.0 Wh", "-0.0 Wh"},
        {"kilovar_hours",
         37,
         {0x03, 0xE9, 0x00, 0x00},
         1,
         1,
         IDC_EQ_FWD,
         "1.0010 KVarh",
         "1.0010 kvarh"},
        {"reverse_megavar_hours",
         39,
         {0x00, 0x01, 0x00, 0x00},
         1000,
         1001,
         IDC_EQ_REV,
         "-1.0010 MVarh",
         "-1.0010 Mvarh"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Block block{};
        std::copy(row.bytes.begin(), row.bytes.end(), block.begin() + 2 * row.reg);
        const std::vector<Measurement> all =
            DecodeMeasurementBlock(block.data(), row.pt, row.ct, 4);
        const auto it = std::find_if(all.begin(), all.end(),
                                     [&](const Measurement& m) { return m.id == row.control; });
        ASSERT_NE(it, all.end());
        EXPECT_EQ(it->text, row.box);
        EXPECT_EQ(SiText(*it), row.si);
    }
    // The mean line voltage has no register of its own and is a voltage.
    Block block{};
    SetRegister(block, 1, 38000);
    SetRegister(block, 9, 38000);
    SetRegister(block, 17, 38000);
    const std::vector<Measurement> all = DecodeMeasurementBlock(block.data(), 10, 1, 4);
    EXPECT_EQ(all.back().id, IDC_LINEV_SUM);
    EXPECT_EQ(SiText(all.back()), "3.80 kV");
}

// Registers 1, 9 and 17 are summed exactly before scaling.
struct MeanCase {
    const char* name;
    int r1, r9, r17;
    unsigned pt;
    const char* expected;
};

void PrintTo(const MeanCase& c, std::ostream* os) {
    *os << c.name;
}

class MeanLineVoltage : public ::testing::TestWithParam<MeanCase> {};

TEST_P(MeanLineVoltage, IsWrittenLastInto1025) {
    const MeanCase& c = GetParam();
    Block block{};
    SetRegister(block, 1, c.r1);
    SetRegister(block, 9, c.r9);
    SetRegister(block, 17, c.r17);
    const auto texts = DecodeMeasurementTexts(block.data(), c.pt, 1, 4);
    ASSERT_EQ(texts.size(), 34u);
    EXPECT_EQ(texts.back(), (ControlText{IDC_LINEV_SUM, c.expected}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeanLineVoltage,
    ::testing::Values(MeanCase{"pt100", 380, 381, 382, 100, "381.00 V"},
                      MeanCase{"sum_beyond_16_bits", 0xFFFF, 0xFFFF, 0xFFFF, 1, "655.35 V"},
                      MeanCase{"kilovolts", 38000, 38000, 38000, 10, "3.80 KV"},
                      MeanCase{"third_rounds", 1, 0, 0, 100, "0.33 V"}),
    [](const auto& row) { return std::string(row.param.name); });

// A block with a different value in every register, so a register read at the wrong offset
// or written to the wrong control shows. Registers 3, 11, 19 and 32 hold 0xFFFF and must not
// appear anywhere.
Block RealisticBlock() {
    Block b{};
    const int values[41] = {22010, 38020,  12345,  0xFFFF, 500,   9876,   -300, 1100,  22020,
                            38030, 23456,  0xFFFF, 600,    8765,  400,    1200, 22030, 38040,
                            34567, 0xFFFF, 700,    -7654,  500,   1300,   111,  22040, 45678,
                            46811, 1800,   9000,   600,    3600,  0xFFFF, 1,    2,     500,
                            0,     0,      16,     0x4240, 0x000F};
    for (int reg = 0; reg < 41; ++reg) {
        SetRegister(b, reg, values[reg]);
    }
    return b;
}

TEST(DecodeMeasurementTexts, WholeBlockInWriteOrder) {
    const Block block = RealisticBlock();
    const std::vector<ControlText> expected = {
        {1001, "220.10 V"},  {1026, "380.20 V"},     {1030, "1.2345 A"},
        {1034, "200.0 W"},   {1046, "0.9876"},       {1038, "-120.0 Var"},
        {1042, "220.0 VA"},  {1002, "220.20 V"},     {1027, "380.30 V"},
        {1031, "2.3456 A"},  {1035, "240.0 W"},      {1047, "0.8765"},
        {1039, "160.0 Var"}, {1043, "240.0 VA"},     {1003, "220.30 V"},
        {1028, "380.40 V"},  {1032, "3.4567 A"},     {1036, "280.0 W"},
        {1048, "-0.7654"},   {1040, "200.0 Var"},    {1044, "260.0 VA"},
        {1050, "0.0111 A"},  {1000, "220.40 V"},     {1029, "4.5678 A"},
        {1049, "50.000 Hz"}, {1033, "720.0 W"},      {1045, "0.9000"},
        {1037, "240.0 Var"}, {1041, "720.0 VA"},     {1053, "131.0730 KWh"},
        {1054, "-500.0 Wh"}, {1055, "1.0486 MVarh"}, {1056, "-1000.0000 KVarh"},
        {1025, "380.30 V"},
    };
    EXPECT_EQ(DecodeMeasurementTexts(block.data(), 1, 1, 4), expected);
}

// The reply sits behind 8 stray bytes; FindResponse locates it and the decode reads from
// its first data byte, P = 11.
TEST(DecodeMeasurementTexts, ReadsRelativeToTheReplyFoundInTheBuffer) {
    const Block block = RealisticBlock();
    std::uint8_t buf[kRxBufSize] = {};
    const std::uint8_t noise[8] = {0x55, 0x01, 0x03, 0x52, 0x00, 0xFF, 0x01, 0x03};
    std::copy(std::begin(noise), std::end(noise), buf);
    const Bytes reply = ReadReply(1, Bytes(block.begin(), block.end()));
    std::copy(reply.begin(), reply.end(), buf + 8);

    const std::int16_t at =
        FindResponse(buf, 8 + ReadReplyLength(41), 0x03, 0x01, ReadReplyLength(41));
    ASSERT_EQ(at, 8);
    EXPECT_EQ(DecodeMeasurementTexts(buf + at + 3, 1, 1, 4),
              DecodeMeasurementTexts(block.data(), 1, 1, 4));
}

}  // namespace

namespace {

// What follows the number: the unit, "" for a power factor.
std::string UnitOf(const std::string& text) {
    const std::size_t space = text.find(' ');
    return space == std::string::npos ? std::string() : text.substr(space + 1);
}

Block Filled(std::uint16_t value) {
    Block block{};
    for (int reg = 0; reg < kDataBytes / 2; ++reg) {
        SetRegister(block, reg, value);
    }
    return block;
}

// The largest value of every encoding in each register: 0x7FFF in the signed ones, 0xFFFF
// in the others (both halves of an energy). The most negative: 0x8000 in the signed ones.
Block Extreme(bool largest) {
    Block block = Filled(largest ? 0xFFFF : 0x0000);
    for (int reg : {4, 5, 6, 12, 13, 14, 20, 21, 22, 28, 29, 30}) {
        SetRegister(block, reg, largest ? 0x7FFF : 0x8000);
    }
    return block;
}

}  // namespace

TEST(WidestMeasurementTexts, BoundEveryDecodedTextOfTheirControlAndUnit) {
    std::map<std::pair<int, std::string>, std::size_t> widest;
    for (const ControlText& t : WidestMeasurementTexts()) {
        std::size_t& length = widest[{t.id, UnitOf(t.text)}];
        length = std::max(length, t.text.size());
    }
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<unsigned> anyRatio(0, 65535);
    std::vector<Block> blocks = {Filled(0x0000), Filled(0xFFFF), Filled(0x8000), Filled(0x7FFF),
                                 Filled(0x03E8), Filled(0x2710), Extreme(true),  Extreme(false)};
    for (int i = 0; i < 100; ++i) {
        Block block{};
        for (std::uint8_t& b : block) {
            b = static_cast<std::uint8_t>(anyByte(random));
        }
        blocks.push_back(block);
    }
    std::vector<unsigned> ratios = {0, 1, 5, 10, 100, 1000, 9999, 64000, 65535};
    for (int i = 0; i < 8; ++i) {
        ratios.push_back(anyRatio(random));
    }
    int checked = 0;
    for (const Block& block : blocks) {
        for (unsigned pt : ratios) {
            for (unsigned ct : {1u, 100u, 65535u, anyRatio(random)}) {
                for (int k : {1, 4}) {
                    for (const ControlText& t : DecodeMeasurementTexts(block.data(), pt, ct, k)) {
                        const auto it = widest.find({t.id, UnitOf(t.text)});
                        ASSERT_NE(it, widest.end()) << t.id << " " << t.text;
                        ASSERT_LE(t.text.size(), it->second) << t.id << " " << t.text;
                        ++checked;
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 100000);
}

// The longest text of each control is one the meter can actually cause.
TEST(WidestMeasurementTexts, TheLongestAreReached) {
    std::map<int, std::string> longest;
    for (const ControlText& t : WidestMeasurementTexts()) {
        if (t.text.size() > longest[t.id].size()) {
            longest[t.id] = t.text;
        }
    }
    EXPECT_EQ(longest.size(), 34u);
    std::map<int, std::vector<std::string>> reached;
    for (bool largest : {true, false}) {
        const Block block = Extreme(largest);
        for (const ControlText& t : DecodeMeasurementTexts(block.data(), 65535, 65535, 4)) {
            reached[t.id].push_back(t.text);
        }
    }
    for (const auto& [id, text] : longest) {
        const std::vector<std::string>& texts = reached[id];
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << id << " " << text;
    }
}
