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
#include "tests/support/FrameBytes.h"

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

// What each configuration write changes of the settings, from the frame as sent; the rest of
// the block, and the block after any other request, stay as they were.
TEST(SettingsAfterWrite, EachWriteChangesItsOwnField) {
    meter::SettingsBlock held;
    held.address = 1;
    held.wiring = 0;
    held.pt = 1;
    held.ct = 1;
    held.accuracy = 0;
    held.exponent = 3;
    held.shown = 2;
    held.baudCode = 3;
    held.parityCode = 0;
    struct Row {
        const char* frame;
        void (*change)(meter::SettingsBlock&);
    };
    const Row rows[] = {
        {"01 10 00 0E 00 02 04 00 64 00 00 33 FC", [](meter::SettingsBlock& s) { s.pt = 100; }},
        {"01 10 00 12 00 02 04 FA 00 00 00 43 A2", [](meter::SettingsBlock& s) { s.ct = 64000; }},
        {"01 06 00 02 00 03 68 0B", [](meter::SettingsBlock& s) { s.wiring = 3; }},
        {"01 06 00 00 00 05 49 C9", [](meter::SettingsBlock& s) { s.address = 5; }},
        {"01 06 00 08 00 04", [](meter::SettingsBlock& s) { s.baudCode = 4; }},
        {"01 06 00 06 00 01", [](meter::SettingsBlock& s) { s.parityCode = 1; }},
        {"01 06 00 22 00 01", [](meter::SettingsBlock& s) { s.accuracy = 1; }},
        // An energy clear, a read, a write to a register pair that is no ratio, a cut frame.
        {"01 06 00 1A 00 00", [](meter::SettingsBlock&) {}},
        {"01 03 03 00 00 13", [](meter::SettingsBlock&) {}},
        {"01 10 00 1A 00 02 04 00 64 00 00", [](meter::SettingsBlock&) {}},
        {"01 10 00 0E 00", [](meter::SettingsBlock&) {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frame);
        meter::SettingsBlock expected = held;
        row.change(expected);
        const Bytes frame = ParseHex(row.frame);
        const meter::SettingsBlock after = meter::SettingsAfterWrite(held, frame);
        EXPECT_EQ(after.address, expected.address);
        EXPECT_EQ(after.wiring, expected.wiring);
        EXPECT_EQ(after.pt, expected.pt);
        EXPECT_EQ(after.ct, expected.ct);
        EXPECT_EQ(after.accuracy, expected.accuracy);
        EXPECT_EQ(after.exponent, expected.exponent);
        EXPECT_EQ(after.shown, expected.shown);
        EXPECT_EQ(after.baudCode, expected.baudCode);
        EXPECT_EQ(after.parityCode, expected.parityCode);
    }
}

TEST(MeterSettingsText, RatiosAndTheWiringModeAsDialog131NamesIt) {
    const struct {
        std::uint16_t pt, ct;
        std::uint8_t wiring;
        const char* expected;
    } rows[] = {
        {100, 60, 0, "PT 100 · CT 60 · 3相4线(非平衡)"},
        {64000, 1, 5, "PT 64000 · CT 1 · 3相4线(平衡)"},
        {1, 5, 1, "PT 1 · CT 5 · 单相2线"},
        {1, 1, 6, "PT 1 · CT 1 · 接线方式代码 6"},
        {1, 1, 255, "PT 1 · CT 1 · 接线方式代码 255"},
    };
    for (const auto& row : rows) {
        meter::SettingsBlock s;
        s.pt = row.pt;
        s.ct = row.ct;
        s.wiring = row.wiring;
        EXPECT_EQ(MeterSettingsText(s), row.expected);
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
