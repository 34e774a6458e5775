// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/session/PollRota.h"

#include <algorithm>

namespace cli {

PollRota::PollRota(const std::vector<std::uint8_t>& addresses) {
    for (const std::uint8_t address : addresses) {
        Meter meter;
        meter.address = address;
        m_meters.push_back(meter);
    }
}

bool PollRota::Due(std::size_t i, TimePoint now) const {
    return m_meters[i].due <= now;
}

PollRota::TimePoint PollRota::NextDue() const {
    TimePoint next = TimePoint::max();
    for (const Meter& meter : m_meters) {
        next = std::min(next, meter.due);
    }
    return next;
}

void PollRota::Polled(std::size_t i, bool answered, bool lineFailed, TimePoint end) {
    Meter& meter = m_meters[i];
    ++meter.polls;
    if (answered || lineFailed) {
        meter.failures += answered ? 0 : 1;
        meter.failedInARow = 0;
        meter.backoff = std::chrono::seconds(0);
        meter.due = TimePoint{};
        return;
    }
    ++meter.failures;
    ++meter.failedInARow;
    // Doubling from 1 s: after the 7th failure in a row it stays at the longest.
    const int doublings = std::min(meter.failedInARow - 1, 6);
    meter.backoff = std::min(kFirstBackoff * (1 << doublings), kLongestBackoff);
    meter.due = end + meter.backoff;
}

}  // namespace cli
