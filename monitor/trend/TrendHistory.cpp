// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/trend/TrendHistory.h"

#include <algorithm>

#include "monitor/Quantities.h"

TrendHistory::TrendHistory(std::int64_t spanMs) : m_spanMs(spanMs) {}

void TrendHistory::Series::Push(const Point& p) {
    const std::uint64_t rank = firstRank + points.size();
    points.push_back(p);
    sum += p.value;
    while (!lows.empty() && lows.back().value >= p.value) {
        lows.pop_back();
    }
    lows.push_back({rank, p.value});
    while (!highs.empty() && highs.back().value <= p.value) {
        highs.pop_back();
    }
    highs.push_back({rank, p.value});
}

void TrendHistory::Series::PopFront() {
    const double value = points.front().value;
    points.pop_front();
    if (!lows.empty() && lows.front().rank == firstRank) {
        lows.pop_front();
    }
    if (!highs.empty() && highs.front().rank == firstRank) {
        highs.pop_front();
    }
    ++firstRank;
    // Taking values away from a running sum leaves rounding behind; made again from the
    // points once as many have gone as it holds, it stays exact at no cost per tick.
    if (++dropsSinceSum < std::max<std::size_t>(points.size(), 1)) {
        sum -= value;
        return;
    }
    sum = 0;
    for (const Point& p : points) {
        sum += p.value;
    }
    dropsSinceSum = 0;
}

void TrendHistory::Add(std::int64_t atMs, const std::vector<Measurement>& values) {
    // The wall clock may be set back; the span follows the newest time seen.
    m_newestMs = m_newestMs ? std::max(*m_newestMs, atMs) : atMs;
    for (const Measurement& m : values) {
        if (!Trendable({m.id, m.key, m.unit})) {
            continue;
        }
        m_series[m.key].Push({atMs, m.value});
    }
    const std::int64_t oldest = *m_newestMs - m_spanMs;
    for (auto& [key, series] : m_series) {
        while (!series.points.empty() && series.points.front().atMs < oldest) {
            series.PopFront();
        }
    }
}

void TrendHistory::Clear() {
    m_series.clear();
    m_newestMs.reset();
}

const std::deque<TrendHistory::Point>& TrendHistory::Points(const std::string& key) const {
    static const std::deque<Point> kNone;
    const auto it = m_series.find(key);
    return it == m_series.end() ? kNone : it->second.points;
}

std::optional<TrendHistory::Stats> TrendHistory::StatsOf(const std::string& key) const {
    const auto it = m_series.find(key);
    if (it == m_series.end() || it->second.points.empty()) {
        return std::nullopt;
    }
    const Series& series = it->second;
    return Stats{series.lows.front().value, series.highs.front().value,
                 series.sum / static_cast<double>(series.points.size()), series.points.size()};
}
