// SPDX-License-Identifier: GPL-3.0-or-later
// Time on the serial line: characters of 11 bits and the 3.5-character gap between frames.

#include <gtest/gtest.h>

#include "link/CharacterTime.h"

namespace {

// Every rate the meter offers: one character, a request of eight, the longest reply (the
// 41-register block) and the gap, each rounded as the wire needs it.
TEST(CharacterTime, EveryRateTheMeterOffers) {
    const struct {
        int baud;
        std::uint32_t characterUs, requestMs, replyMs, gapMs;
    } rows[] = {
        {1200, 9166, 74, 798, 33},  // 9166.7 us; 73.3, 797.5 and 32.1 ms
        {2400, 4583, 37, 399, 17},  // 36.7, 398.75, 16.04
        {4800, 2291, 19, 200, 9},   // 18.3, 199.4, 8.02
        {9600, 1145, 10, 100, 5},   // 9.2, 99.7, 4.01
        {19200, 572, 5, 50, 3},     // 4.6, 49.8, 2.005
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.baud);
        EXPECT_EQ(CharacterMicros(row.baud), row.characterUs);
        EXPECT_EQ(CharactersMs(8, row.baud), row.requestMs);
        EXPECT_EQ(CharactersMs(87, row.baud), row.replyMs);
        EXPECT_EQ(FrameGapMs(row.baud), row.gapMs);
    }
}

// Exact results stay as they are; anything above rounds up, never down.
TEST(CharacterTime, RoundingAtTheEdges) {
    EXPECT_EQ(CharactersMs(1, 1100), 10u);  // exactly 10 ms
    EXPECT_EQ(CharactersMs(1, 1099), 11u);  // 10.009 ms
    EXPECT_EQ(CharactersMs(1, 11000), 1u);  // exactly 1 ms
    EXPECT_EQ(CharactersMs(1, 11001), 1u);  // just under 1 ms
    EXPECT_EQ(FrameGapMs(3500), 11u);       // 3.5 x 11 bits = exactly 11 ms
    EXPECT_EQ(FrameGapMs(3499), 12u);       // 11.003 ms
    EXPECT_EQ(FrameGapMs(77000), 1u);       // half a millisecond
    EXPECT_EQ(CharacterMicros(11), 1'000'000u);
    EXPECT_EQ(CharacterMicros(3), 3'666'666u);  // rounded down
    // A long stream does not overflow on the way.
    EXPECT_EQ(CharactersMs(1'000'000'000, 1'000'000), 11'000'000u);
}

TEST(CharacterTime, NoRateOrNoCharactersTakesNoTime) {
    for (int baud : {0, -9600}) {
        EXPECT_EQ(CharactersMs(8, baud), 0u) << baud;
        EXPECT_EQ(CharacterMicros(baud), 0u) << baud;
        EXPECT_EQ(FrameGapMs(baud), 0u) << baud;
    }
    EXPECT_EQ(CharactersMs(0, 9600), 0u);
    EXPECT_EQ(CharactersMs(-8, 9600), 0u);
}

}  // namespace
