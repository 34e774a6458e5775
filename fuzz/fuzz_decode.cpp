// SPDX-License-Identifier: GPL-3.0-or-later
// A received buffer decoded as the window decodes it: the system-parameter reply and the
// measurement reply searched for, then parsed, scaled and formatted; and the same data bytes
// decoded where they stand, reply or not.
// Input: address, PT (16 bits), CT (16 bits), power scale (low bit: 4, else 1), then the
// received bytes (at most 1200).

#include <cmath>
#include <set>

#include "fuzz/FuzzSeeds.h"
#include "link/ModbusFrames.h"
#include "meter/MeasurementDecoder.h"
#include "meter/MeterMap.h"
#include "meter/Reading.h"
#include "meter/SystemParams.h"
#include "monitor/MeterTexts.h"
#include "sim/MeterModel.h"
#include "tests/support/WorkedFrames.h"

namespace {

constexpr std::int16_t kSystemReply = ReadReplyLength(meter::kSystemRegisters);
constexpr std::int16_t kMeasureReply = ReadReplyLength(meter::kMeasureRegisters);

void CheckMeasurements(const std::uint8_t* data, unsigned pt, unsigned ct, int k) {
    const std::vector<Measurement> decoded = DecodeMeasurementBlock(data, pt, ct, k);
    FUZZ_CHECK(decoded.size() == 34);
    std::set<int> ids;
    for (const Measurement& m : decoded) {
        FUZZ_CHECK(std::isfinite(m.value));
        FUZZ_CHECK(!m.text.empty());
        FUZZ_CHECK(m.key != nullptr && m.unit != nullptr);
        FUZZ_CHECK(ids.insert(m.id).second);
    }
}

FuzzBytes Seed(std::uint16_t pt, std::uint16_t ct, bool scale4, const FuzzBytes& received) {
    return FuzzWriter().Byte(1).Word(pt).Word(ct).Byte(scale4 ? 1 : 0).Raw(received).Bytes();
}

std::vector<FuzzBytes> Seeds() {
    MeterModel meter;
    meter.Advance(600.0);
    FuzzBytes received;
    for (const char* name : {"poll system block", "poll measurement block"}) {
        const FuzzBytes request = WorkedBytes(name);
        const auto reply = meter.Handle(request.data(), request.size());
        received.insert(received.end(), reply->begin(), reply->end());
    }
    const FuzzBytes measureOnly(received.begin() + kSystemReply, received.end());
    FuzzBytes noisy{0x00, 0xFF, 0x3C};
    noisy.insert(noisy.end(), received.begin(), received.end());
    return {Seed(1, 1, true, received), Seed(100, 5, true, measureOnly),
            Seed(65535, 65535, false, noisy), Seed(0, 0, true, received)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIfAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzReader in(data, size);
    const std::uint8_t address = in.Byte();
    unsigned pt = in.Word();
    unsigned ct = in.Word();
    const int k = (in.Byte() & 1) != 0 ? 4 : 1;
    // The window's receive buffer: what is not received is left from before.
    std::uint8_t rx[kRxBufSize] = {};
    const FuzzBytes received = in.Take(kRxBufSize);
    std::copy(received.begin(), received.end(), rx);
    const auto count = static_cast<std::int16_t>(received.size());

    const std::int16_t sys = FindResponse(rx, count, kFnReadHolding, address, kSystemReply);
    if (sys >= 0) {
        const meter::SettingsBlock params = meter::ParseSettingsBlock(rx + sys + 3);
        const int scale = DecimalScaleFor(params.exponent).value_or(0);
        const std::string summary = SystemParamSummary(params.shown, params.accuracy, scale);
        FUZZ_CHECK(std::count(summary.begin(), summary.end(), ',') == 2);
        FUZZ_CHECK(AccuracyCaption(params.accuracy) != nullptr);
        pt = params.pt;
        ct = params.ct;
    }
    const std::int16_t at = FindResponse(rx, count, kFnReadHolding, address, kMeasureReply);
    if (at >= 0) {
        CheckMeasurements(rx + at + 3, pt, ct, k);
    }
    // Any 82 bytes: the decoder must not care whether a CRC vouched for them.
    if (received.size() >= 2 * meter::kMeasureRegisters) {
        CheckMeasurements(received.data(), pt, ct, k);
    }
    return 0;
}
