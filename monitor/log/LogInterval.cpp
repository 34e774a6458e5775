// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/log/LogInterval.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

constexpr int kIntervals[] = {0, 1, 10, 60};

// The interval a wall time falls in, counted from the epoch (floor, for times before it too).
std::int64_t IntervalOf(std::int64_t ms, int seconds) {
    const std::int64_t length = std::int64_t{seconds} * 1000;
    return ms >= 0 ? ms / length : -((-ms + length - 1) / length);
}

}  // namespace

std::span<const int> LogIntervals() {
    return kIntervals;
}

int LogIntervalOrEveryPoll(int seconds) {
    return std::find(std::begin(kIntervals), std::end(kIntervals), seconds) != std::end(kIntervals)
               ? seconds
               : 0;
}

std::optional<std::string> LogRowPicker::Poll(std::int64_t ms, std::string row) {
    if (m_seconds == 0) {
        return row;
    }
    const std::int64_t interval = IntervalOf(ms, m_seconds);
    // A clock set back starts a new interval as well.
    std::optional<std::string> due;
    if (m_held && interval != m_heldInterval) {
        due = std::exchange(m_held, std::nullopt);
    }
    m_held = std::move(row);
    m_heldInterval = interval;
    return due;
}

std::optional<std::string> LogRowPicker::Flush() {
    return std::exchange(m_held, std::nullopt);
}
