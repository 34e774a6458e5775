// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Frames as byte vectors and as "01 03 00 ..." texts. The closing CRC here is computed bit
// by bit from the polynomial, apart from the program's tables, so a frame a test builds with
// it is an independent expectation.
using Bytes = std::vector<std::uint8_t>;

// "01 03 00 0A" -> bytes: pairs of hex digits (either case) separated by blanks; throws
// std::invalid_argument on anything else, so a mistyped frame fails loudly.
Bytes ParseHex(std::string_view text);

// Bytes -> "01 03 00 0A": upper case, one blank between bytes.
std::string FormatHex(const Bytes& bytes);

// CRC-16/MODBUS of the bytes as the standard gives it; the low-order byte goes first on the
// wire.
std::uint16_t Crc16(const Bytes& bytes);

// The body followed by its CRC.
Bytes WithCrc(Bytes body);

// A read reply: address, 3, byte count, the data, CRC.
Bytes ReadReply(std::uint8_t address, const Bytes& data);

// Requests built with the program's own builders.
Bytes ReadRequest(std::uint8_t addr, std::uint16_t reg, std::uint16_t count);
Bytes WriteOne(std::uint8_t addr, std::uint16_t reg, std::uint16_t value);
Bytes WriteTwo(std::uint8_t addr, std::uint16_t reg, std::uint16_t first, std::uint16_t second);
