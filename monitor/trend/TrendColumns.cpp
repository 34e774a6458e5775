// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/trend/TrendColumns.h"

#include <algorithm>

std::int64_t TrendColumnOf(std::int64_t atMs, std::int64_t columnMs) {
    const std::int64_t width = std::max<std::int64_t>(columnMs, 1);
    // Floor division, so times before the epoch fall in their own columns too.
    return atMs >= 0 ? atMs / width : -((-atMs + width - 1) / width);
}

std::int64_t TrendColumnMs(std::int64_t spanMs, int pixels) {
    return std::max<std::int64_t>(1, spanMs / std::max(pixels, 1));
}

std::vector<TrendHistory::Point> TrendOnePerColumn(const std::deque<TrendHistory::Point>& points,
                                                   std::int64_t fromMs, std::int64_t columnMs) {
    std::vector<TrendHistory::Point> out;
    for (const TrendHistory::Point& p : points) {
        if (p.atMs < fromMs) {
            continue;
        }
        if (!out.empty() &&
            TrendColumnOf(out.back().atMs, columnMs) == TrendColumnOf(p.atMs, columnMs)) {
            out.back() = p;
        } else {
            out.push_back(p);
        }
    }
    return out;
}
