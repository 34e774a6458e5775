// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/MeterLine.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace {

// Line time of n characters of 11 bits, rounded up to whole milliseconds.
std::uint32_t CharTimeMs(std::size_t characters, int baud) {
    if (baud <= 0) {
        return 0;
    }
    const std::uint64_t bits = static_cast<std::uint64_t>(characters) * 11U;
    return static_cast<std::uint32_t>((bits * 1000U + static_cast<std::uint64_t>(baud) - 1) /
                                      static_cast<std::uint64_t>(baud));
}

constexpr std::uint32_t kTurnaroundMs = 5;

// The line settings a meter with this identity listens with.
LineSettings LineOf(const MeterIdentity& identity) {
    LineSettings line;
    line.baud = identity.baud;
    line.parity = identity.parity == 1 ? 'O' : identity.parity == 2 ? 'E' : 'N';
    line.dataBits = 8;
    line.stopBits = identity.parity == 1 || identity.parity == 2 ? 1 : 2;
    return line;
}

}  // namespace

FakeSerialBackend::Responder MeterResponder(MeterModel& meter) {
    return [&meter](const std::vector<std::uint8_t>& frame, const LineSettings& host) {
        std::vector<FakeSerialBackend::Arrival> arrivals;
        const MeterIdentity identity = meter.Identity();
        if (!(host == LineOf(identity))) {
            return arrivals;  // the meter hears garbage and says nothing
        }
        const std::optional<std::vector<std::uint8_t>> reply =
            meter.Handle(frame.data(), frame.size());
        meter.CommitPending();
        if (!reply) {
            return arrivals;
        }
        // The request goes out at the host's rate, the meter turns round, and its reply comes
        // back one character at a time at the rate it had when it heard the request.
        const std::uint32_t start = CharTimeMs(frame.size(), host.baud) + kTurnaroundMs;
        for (std::size_t i = 0; i < reply->size(); ++i) {
            arrivals.push_back({start + CharTimeMs(i + 1, identity.baud), {(*reply)[i]}});
        }
        return arrivals;
    };
}

void UseMeter(FakeSerialBackend& line, MeterModel* meter) {
    line.SetResponder(meter != nullptr ? MeterResponder(*meter) : FakeSerialBackend::Responder{});
}
