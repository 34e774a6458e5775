// SPDX-License-Identifier: GPL-3.0-or-later
// FindResponse over a full receive buffer: the worst a tick can meet is 1200 bytes in which
// every position starts like a reply (address and function match), so each one costs a CRC.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "link/ModbusFrames.h"

namespace {

constexpr std::uint8_t kAddress = 0x01;
constexpr std::uint8_t kFunction = 0x03;
constexpr std::int16_t kMeasureReply = ReadReplyLength(41);

// Alternating address and function bytes, so every other position is a candidate; with
// `withReply` a valid measurement reply ends the buffer.
void FillHostile(std::uint8_t (&buf)[kRxBufSize], bool withReply) {
    for (int i = 0; i < kRxBufSize; ++i) {
        buf[i] = (i % 2 == 0) ? kAddress : kFunction;
    }
    if (withReply) {
        std::uint8_t* reply = buf + kRxBufSize - kMeasureReply;
        reply[0] = kAddress;
        reply[1] = kFunction;
        reply[2] = 82;
        std::fill(reply + 3, reply + 85, std::uint8_t{0x5A});
        AppendCrc(reply, kMeasureReply - 2);
    }
}

void BM_FindResponseHostileBuffer(benchmark::State& state) {
    const bool withReply = state.range(0) != 0;
    static std::uint8_t buf[kRxBufSize];
    FillHostile(buf, withReply);
    const std::int16_t expected =
        withReply ? static_cast<std::int16_t>(kRxBufSize - kMeasureReply) : -1;
    for (auto _ : state) {
        const std::int16_t at = FindResponse(buf, kRxBufSize, kFunction, kAddress, kMeasureReply);
        if (at != expected) {
            state.SkipWithError("reply not found where it was put");
            break;
        }
        benchmark::DoNotOptimize(at);
    }
    state.SetBytesProcessed(state.iterations() * kRxBufSize);
}
BENCHMARK(BM_FindResponseHostileBuffer)->Arg(0)->Arg(1);

// The usual case: the reply starts the buffer.
void BM_FindResponseReplyFirst(benchmark::State& state) {
    static std::uint8_t buf[kRxBufSize];
    buf[0] = kAddress;
    buf[1] = kFunction;
    buf[2] = 82;
    AppendCrc(buf, kMeasureReply - 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            FindResponse(buf, kMeasureReply, kFunction, kAddress, kMeasureReply));
    }
}
BENCHMARK(BM_FindResponseReplyFirst);

}  // namespace

BENCHMARK_MAIN();
