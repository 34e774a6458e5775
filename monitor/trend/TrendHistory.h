// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "meter/MeasurementDecoder.h"

// The decoded values of the trendable quantities over a rolling span (10 minutes), with the
// minimum, maximum and mean of what the span holds.
class TrendHistory {
public:
    static constexpr std::int64_t kSpanMs = 10 * 60 * 1000;

    struct Point {
        std::int64_t atMs;
        double value;
    };
    struct Stats {
        double min;
        double max;
        double mean;
        std::size_t count;
    };

    explicit TrendHistory(std::int64_t spanMs = kSpanMs);

    // The values of one decoded tick at wall time atMs (ms since the epoch); points that fall
    // out of the span ending at atMs go.
    void Add(std::int64_t atMs, const std::vector<Measurement>& values);
    void Clear();

    std::int64_t SpanMs() const { return m_spanMs; }
    std::optional<std::int64_t> NewestMs() const { return m_newestMs; }
    // The points of a quantity, oldest first (empty for an unknown key).
    const std::deque<Point>& Points(const std::string& key) const;
    std::optional<Stats> StatsOf(const std::string& key) const;

private:
    std::int64_t m_spanMs;
    std::optional<std::int64_t> m_newestMs;
    std::map<std::string, std::deque<Point>> m_series;
};
