// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of turning one measurement reply into the 34 texts and of the alarm decoding, both
// paid on every polling tick.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "meter/AlarmStatus.h"
#include "meter/MeasurementDecoder.h"

namespace {

// Values that reach every unit range: kilo and mega levels, negative powers, energies.
std::array<std::uint8_t, 82> BusyBlock() {
    std::array<std::uint8_t, 82> block{};
    for (std::size_t i = 0; i < block.size(); i += 2) {
        const unsigned value = 1000u + 977u * static_cast<unsigned>(i);
        block[i] = static_cast<std::uint8_t>(value >> 8);
        block[i + 1] = static_cast<std::uint8_t>(value);
    }
    block[8] = 0xFF;  // phase A active power negative
    return block;
}

void BM_DecodeMeasurementTexts(benchmark::State& state) {
    const auto block = BusyBlock();
    const unsigned pt = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        auto texts = DecodeMeasurementTexts(block.data(), pt, pt, 4);
        benchmark::DoNotOptimize(texts.data());
    }
    state.SetItemsProcessed(state.iterations() * 34);
}
BENCHMARK(BM_DecodeMeasurementTexts)->Arg(1)->Arg(100)->Arg(10000);

void BM_DecodeAlarmBytes(benchmark::State& state) {
    std::uint8_t v = 0;
    for (auto _ : state) {
        auto decoded = DecodeAlarmBytes(v, static_cast<std::uint8_t>(~v));
        benchmark::DoNotOptimize(decoded.fields.data());
        ++v;
    }
}
BENCHMARK(BM_DecodeAlarmBytes);

}  // namespace

BENCHMARK_MAIN();
