// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

constexpr int kTxFrameSize = 20;
constexpr int kRxBufSize = 1200;

// The function codes the program uses.
constexpr std::uint8_t kFnReadHolding = 0x03;
constexpr std::uint8_t kFnWriteSingle = 0x06;
constexpr std::uint8_t kFnWriteMultiple = 0x10;

// Table-driven Modbus CRC-16. The result's high byte is the CRC byte sent first.
// A length of 0 (or less) gives 0xFFFF.
std::uint16_t ModbusCrc16(const std::uint8_t* data, std::int16_t length);

// Stores ModbusCrc16 of the first `length` bytes at frame[length] and frame[length + 1].
void AppendCrc(std::uint8_t* frame, std::int16_t length);

// Request builders: fill the frame from index 0 with its CRC and return its length.
// Function 3, read `count` holding registers from `reg`: 8 bytes.
std::int16_t BuildReadRequest(std::uint8_t* frame, std::uint8_t addr, std::uint16_t reg,
                              std::uint16_t count);
// Function 6, write `value` into `reg`: 8 bytes.
std::int16_t BuildWriteSingle(std::uint8_t* frame, std::uint8_t addr, std::uint16_t reg,
                              std::uint16_t value);
// Function 16, write two registers from `reg` (first, then second): 13 bytes.
std::int16_t BuildWriteTwo(std::uint8_t* frame, std::uint8_t addr, std::uint16_t reg,
                           std::uint16_t first, std::uint16_t second);

// Reply length of a read of n registers: address, function, byte count, 2n data, CRC.
constexpr std::int16_t ReadReplyLength(int registers) {
    return static_cast<std::int16_t>(2 * registers + 5);
}
constexpr std::int16_t kWriteReplyLength = 8;

// Whether the `length` bytes from buf[offset] end in the CRC of the bytes before it. A
// length below 2 leaves no room for the CRC and never holds.
bool CrcHolds(const std::uint8_t* buf, int offset, int length);

// Position of the first valid reply (address, function, CRC over frameLength bytes) within
// the first `count` bytes of buf, or -1. Exception replies never match.
std::int16_t FindResponse(const std::uint8_t* buf, std::int16_t count, std::uint8_t function,
                          std::uint8_t address, std::int16_t frameLength);

// Each byte as "%.2X\r " (two upper-case hex digits, carriage return, blank).
std::string HexTrace(const std::uint8_t* data, int count);
