// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "meter/Reading.h"
#include "meter/SystemParams.h"
#include "monitor/MeterTexts.h"

namespace {

// The 38 data bytes of a system-parameter reply with every byte distinct, so a field taken
// from the wrong byte shows.
std::array<std::uint8_t, 38> DistinctBlock() {
    std::array<std::uint8_t, 38> b{};
    for (std::size_t i = 0; i < b.size(); ++i) {
        b[i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    return b;
}

TEST(ParseSettingsBlock, TakesEachFieldFromItsByte) {
    auto b = DistinctBlock();
    b[1] = 7;
    b[3] = 2;
    b[11] = 2;
    b[13] = 3;
    b[14] = 0x27;
    b[15] = 0x10;
    b[18] = 0x01;
    b[19] = 0xF4;
    b[6] = 0xCD;  // high bytes of the parity and baud registers: ignored
    b[7] = 2;
    b[8] = 0xEF;
    b[9] = 4;
    b[34] = 0xAB;  // high byte of the accuracy register: ignored
    b[35] = 1;
    const meter::SettingsBlock p = meter::ParseSettingsBlock(b.data());
    EXPECT_EQ(p.address, 7);
    EXPECT_EQ(p.wiring, 2);
    EXPECT_EQ(p.shown, 2);
    EXPECT_EQ(p.exponent, 3);
    EXPECT_EQ(p.pt, 10000);
    EXPECT_EQ(p.ct, 500);
    EXPECT_EQ(p.accuracy, 1);
    EXPECT_EQ(p.parityCode, 2);
    EXPECT_EQ(p.baudCode, 4);
}

TEST(ParseSettingsBlock, RatiosAreUnsignedHighByteFirst) {
    auto b = DistinctBlock();
    b[14] = 0xFF;
    b[15] = 0xFE;
    b[18] = 0x80;
    b[19] = 0x00;
    const meter::SettingsBlock p = meter::ParseSettingsBlock(b.data());
    EXPECT_EQ(p.pt, 65534);
    EXPECT_EQ(p.ct, 32768);
}

TEST(DecimalScaleFor, PowersOfTenThenNothing) {
    const std::optional<int> expected[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    for (std::uint8_t e = 0; e < 7; ++e) {
        EXPECT_EQ(DecimalScaleFor(e), expected[e]) << int{e};
    }
    for (std::uint8_t e : std::initializer_list<std::uint8_t>{7, 8, 100, 255}) {
        EXPECT_EQ(DecimalScaleFor(e), std::nullopt) << int{e};
    }
}

TEST(SystemParamSummary, ThreeNumbersWithCommas) {
    struct Row {
        std::uint8_t shown, accuracy;
        int scale;
        const char* expected;
    };
    const Row rows[] = {
        {2, 1, 1000, "2,1,1000"},
        {0, 0, 1, "0,0,1"},
        {255, 255, 1000000, "255,255,1000000"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(SystemParamSummary(r.shown, r.accuracy, r.scale), r.expected);
    }
}

TEST(AccuracyCaption, ZeroIsClassHalfAnythingElseClassPointTwo) {
    EXPECT_STREQ(AccuracyCaption(0), "0.5级");
    for (std::uint8_t flag : std::initializer_list<std::uint8_t>{1, 2, 0x80, 0xFF}) {
        EXPECT_STREQ(AccuracyCaption(flag), "0.2级") << int{flag};
    }
}

}  // namespace
