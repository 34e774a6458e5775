// SPDX-License-Identifier: GPL-3.0-or-later
// The reply search over a received buffer, against a plain scan that checks each candidate
// with the bit-by-bit CRC.
// Input: function, address, frame length (16 bits), then the buffer (at most 1200 bytes).

#include "fuzz/FuzzSeeds.h"
#include "link/ModbusFrames.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/WorkedFrames.h"

namespace {

int Reference(const FuzzBytes& buf, std::uint8_t function, std::uint8_t address, int length) {
    if (length < 2) {
        return -1;
    }
    for (std::size_t i = 0; i + static_cast<std::size_t>(length) <= buf.size(); ++i) {
        if (buf[i] != address || buf[i + 1] != function) {
            continue;
        }
        const auto body = buf.begin() + static_cast<long>(i);
        const FuzzBytes candidate(body, body + length);
        const FuzzBytes closed = WithCrc(FuzzBytes(candidate.begin(), candidate.end() - 2));
        if (closed == candidate) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

FuzzBytes Seed(const FuzzBytes& buffer, std::uint8_t function, std::uint8_t address,
               std::size_t length) {
    return FuzzWriter()
        .Byte(function)
        .Byte(address)
        .Word(static_cast<std::uint16_t>(length))
        .Raw(buffer)
        .Bytes();
}

std::vector<FuzzBytes> Seeds() {
    std::vector<FuzzBytes> seeds;
    const FuzzBytes system = ReadReply(1, FuzzBytes(38, 0x11));
    const FuzzBytes measure = ReadReply(1, FuzzBytes(82, 0x22));
    seeds.push_back(Seed(system, 3, 1, system.size()));
    seeds.push_back(Seed(measure, 3, 1, measure.size()));
    // A late system reply ahead of the measurement reply, noise before a reply, an echo.
    FuzzBytes late = system;
    late.insert(late.end(), measure.begin(), measure.end());
    seeds.push_back(Seed(late, 3, 1, measure.size()));
    FuzzBytes noisy{0x00, 0xFF, 0x3C};
    noisy.insert(noisy.end(), system.begin(), system.end());
    seeds.push_back(Seed(noisy, 3, 1, system.size()));
    for (const WorkedFrame& frame : WorkedFrames()) {
        const FuzzBytes bytes = ParseHex(frame.hex);
        seeds.push_back(Seed(bytes, bytes[1], bytes[0], bytes.size()));
    }
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIfAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzReader in(data, size);
    const std::uint8_t function = in.Byte();
    const std::uint8_t address = in.Byte();
    const auto length = static_cast<std::int16_t>(in.Word());
    const FuzzBytes buf = in.Take(kRxBufSize);
    const auto count = static_cast<std::int16_t>(buf.size());
    const std::int16_t found = FindResponse(buf.data(), count, function, address, length);
    FUZZ_CHECK(found == Reference(buf, function, address, length));
    // Counts below the buffer's size see only their prefix.
    const auto shorter = static_cast<std::int16_t>(count / 2);
    const std::int16_t early = FindResponse(buf.data(), shorter, function, address, length);
    FUZZ_CHECK(early ==
               Reference(FuzzBytes(buf.begin(), buf.begin() + shorter), function, address, length));
    return 0;
}
