// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

// The time axis of the trend, in ms since the epoch.
struct TrendTimeRange {
    std::int64_t fromMs = 0;
    std::int64_t toMs = 0;
};

// The axis spans the data drawn until the data spans `spanMs`, then rolls with the newest
// point; it is never shorter than kTrendMinimumAxisMs, so the first points grow into it from
// the left rather than sit at the right edge. Without data it ends at `nowMs`.
inline constexpr std::int64_t kTrendMinimumAxisMs = 10'000;

inline TrendTimeRange TrendAxisRange(std::optional<std::int64_t> oldestMs,
                                     std::optional<std::int64_t> newestMs, std::int64_t spanMs,
                                     std::int64_t nowMs) {
    if (!oldestMs || !newestMs) {
        return {nowMs - kTrendMinimumAxisMs, nowMs};
    }
    const std::int64_t from = *oldestMs > *newestMs - spanMs ? *oldestMs : *newestMs - spanMs;
    const std::int64_t to =
        *newestMs > from + kTrendMinimumAxisMs ? *newestMs : from + kTrendMinimumAxisMs;
    return {from, to};
}
