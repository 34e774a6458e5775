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
// minimum, maximum and mean of what the span holds, kept as the points come and go so that
// neither a tick nor asking costs more with a longer span.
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
    // A point's place in its series, counted from the first ever added.
    struct Ranked {
        std::uint64_t rank;
        double value;
    };
    struct Series {
        std::deque<Point> points;
        std::uint64_t firstRank = 0;  // of points.front()
        // Candidates for the minimum (values rising) and the maximum (falling), oldest first.
        std::deque<Ranked> lows;
        std::deque<Ranked> highs;
        double sum = 0;
        std::size_t dropsSinceSum = 0;  // the sum is made again now and then, against drift

        void Push(const Point& p);
        void PopFront();
    };

    std::int64_t m_spanMs;
    std::optional<std::int64_t> m_newestMs;
    std::map<std::string, Series> m_series;
};
