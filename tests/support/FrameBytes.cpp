// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FrameBytes.h"

#include <stdexcept>

#include "link/ModbusFrames.h"

namespace {

// Converts frames between byte vectors and hex text and builds the frames tests compare with.
// ReadReply gets its checksum from WithCrc and Crc16 here, while the three request helpers copy
// out what the program's own builders write. HexDigit marks a bad character with -1, which
// ParseHex turns into an exception.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

Bytes ParseHex(std::string_view text) {
    Bytes bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        const int high = HexDigit(text[i]);
        const int low = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        // A pair must be followed by a blank or the end of the text, so "0103" is refused at
        // column 0, as is a lone digit.
        const bool separated = i + 2 >= text.size() || text[i + 2] == ' ';
        if (high < 0 || low < 0 || !separated) {
            throw std::invalid_argument("not a hex frame at column " + std::to_string(i) + ": \"" +
                                        std::string(text) + "\"");
        }
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
        i += 2;
    }
    return bytes;
}

std::string FormatHex(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t b : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

std::uint16_t Crc16(const Bytes& bytes) {
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        // The lowest bit leaves first, hence the reversed polynomial 0xA001. For the single byte
        // 0x01, crc starts as 0xFFFE, shifts to 0x7FFF, then becomes 0x3FFF ^ 0xA001 = 0x9FFE, and
        // ends at 0x807E. Empty input gives 0xFFFF.
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                                 : static_cast<std::uint16_t>(crc >> 1);
        }
    }
    return crc;
}

Bytes WithCrc(Bytes body) {
    const std::uint16_t crc = Crc16(body);
    // Low byte first: 0x807E is appended as 7E 80.
    body.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    body.push_back(static_cast<std::uint8_t>(crc >> 8));
    return body;
}

Bytes ReadReply(std::uint8_t address, const Bytes& data) {
    // The count is a single byte, so it matches the data only up to 255 bytes.
    Bytes frame{address, 0x03, static_cast<std::uint8_t>(data.size())};
    frame.insert(frame.end(), data.begin(), data.end());
    return WithCrc(std::move(frame));
}

Bytes ReadRequest(std::uint8_t addr, std::uint16_t reg, std::uint16_t count) {
    std::uint8_t frame[kTxFrameSize];
    const int n = BuildReadRequest(frame, addr, reg, count);
    // Only the n bytes the builder reports are copied; the rest of the buffer is uninitialised.
    return Bytes(frame, frame + n);
}

Bytes WriteOne(std::uint8_t addr, std::uint16_t reg, std::uint16_t value) {
    std::uint8_t frame[kTxFrameSize];
    const int n = BuildWriteSingle(frame, addr, reg, value);
    return Bytes(frame, frame + n);
}

Bytes WriteTwo(std::uint8_t addr, std::uint16_t reg, std::uint16_t first, std::uint16_t second) {
    std::uint8_t frame[kTxFrameSize];
    const int n = BuildWriteTwo(frame, addr, reg, first, second);
    return Bytes(frame, frame + n);
}
