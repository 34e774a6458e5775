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

// The range's end moved on to the end of the column of `columnMs` that its newest time falls
// in. A range that rolls (as long as the span, give or take the column its oldest point left
// by) then starts a span before its end; one still growing keeps its start. The line reaches
// the pixel column the newest point is in, and the axis moves only when a new column begins.
inline TrendTimeRange TrendSteppedRange(const TrendTimeRange& range, std::int64_t columnMs,
                                        std::int64_t spanMs) {
    if (columnMs <= 1) {
        return range;
    }
    const std::int64_t rest = range.toMs % columnMs;
    const std::int64_t to = range.toMs + (rest == 0 ? 0 : (rest > 0 ? columnMs - rest : -rest));
    const bool rolls = range.toMs - range.fromMs + columnMs >= spanMs;
    return {rolls ? to - spanMs : range.fromMs, to};
}
