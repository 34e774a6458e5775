// SPDX-License-Identifier: GPL-3.0-or-later
// The table-driven CRC against the polynomial worked bit by bit, and the frames it closes.

#include "fuzz/FuzzSeeds.h"
#include "link/ModbusFrames.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/WorkedFrames.h"

namespace {

std::vector<FuzzBytes> Seeds() {
    std::vector<FuzzBytes> seeds;
    for (const WorkedFrame& frame : WorkedFrames()) {
        seeds.push_back(ParseHex(frame.hex));
    }
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIfAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzBytes bytes(data, data + std::min<std::size_t>(size, 32000));
    const auto length = static_cast<std::int16_t>(bytes.size());
    const std::uint16_t reference = Crc16(bytes);
    // The program keeps the byte sent first in the high half.
    const auto swapped = static_cast<std::uint16_t>((reference << 8) | (reference >> 8));
    FUZZ_CHECK(ModbusCrc16(bytes.data(), length) == swapped);

    // A frame closed with AppendCrc is the frame the reference closes, and is found.
    FuzzBytes frame = bytes;
    frame.resize(bytes.size() + 2);
    AppendCrc(frame.data(), length);
    FUZZ_CHECK(frame == WithCrc(bytes));
    if (bytes.size() >= 2 && frame.size() <= kRxBufSize) {
        const auto n = static_cast<std::int16_t>(frame.size());
        FUZZ_CHECK(FindResponse(frame.data(), n, frame[1], frame[0], n) == 0);
    }
    return 0;
}
