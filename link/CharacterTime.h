// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Time on the serial line. A character is 11 bits in every framing the meter offers: start,
// 8 data, parity or a second stop bit, stop.
constexpr std::uint64_t kBitsPerCharacter = 11;

// Wire time of `characters` characters at `baud`, rounded up to whole milliseconds (the line
// must be done before anyone looks); 0 for no characters or no baud rate.
constexpr std::uint32_t CharactersMs(std::int64_t characters, int baud) {
    if (baud <= 0 || characters <= 0) {
        return 0;
    }
    const std::uint64_t bitMs = kBitsPerCharacter * static_cast<std::uint64_t>(characters) * 1000;
    const auto rate = static_cast<std::uint64_t>(baud);
    return static_cast<std::uint32_t>((bitMs + rate - 1) / rate);
}

// One character's time in whole microseconds, rounded down; 0 without a baud rate.
constexpr std::uint32_t CharacterMicros(int baud) {
    return baud > 0 ? static_cast<std::uint32_t>(kBitsPerCharacter * 1'000'000 /
                                                 static_cast<std::uint64_t>(baud))
                    : 0;
}

// The silence that ends a frame: 3.5 characters (7 half characters), rounded up to whole
// milliseconds; 0 without a baud rate.
constexpr std::uint32_t FrameGapMs(int baud) {
    if (baud <= 0) {
        return 0;
    }
    const std::uint64_t halfBitMs = 7 * kBitsPerCharacter * 1000;
    const std::uint64_t halfRate = 2 * static_cast<std::uint64_t>(baud);
    return static_cast<std::uint32_t>((halfBitMs + halfRate - 1) / halfRate);
}
