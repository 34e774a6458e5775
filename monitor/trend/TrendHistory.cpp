// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/trend/TrendHistory.h"

#include <algorithm>

#include "monitor/Quantities.h"

TrendHistory::TrendHistory(std::int64_t spanMs) : m_spanMs(spanMs) {}

void TrendHistory::Add(std::int64_t atMs, const std::vector<Measurement>& values) {
    // The wall clock may be set back; the span follows the newest time seen.
    m_newestMs = m_newestMs ? std::max(*m_newestMs, atMs) : atMs;
    for (const Measurement& m : values) {
        if (!Trendable({m.id, m.key, m.unit})) {
            continue;
        }
        m_series[m.key].push_back({atMs, m.value});
    }
    const std::int64_t oldest = *m_newestMs - m_spanMs;
    for (auto& [key, points] : m_series) {
        while (!points.empty() && points.front().atMs < oldest) {
            points.pop_front();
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
    return it == m_series.end() ? kNone : it->second;
}

std::optional<TrendHistory::Stats> TrendHistory::StatsOf(const std::string& key) const {
    const std::deque<Point>& points = Points(key);
    if (points.empty()) {
        return std::nullopt;
    }
    Stats stats{points.front().value, points.front().value, 0.0, points.size()};
    double sum = 0.0;
    for (const Point& p : points) {
        stats.min = std::min(stats.min, p.value);
        stats.max = std::max(stats.max, p.value);
        sum += p.value;
    }
    stats.mean = sum / static_cast<double>(points.size());
    return stats;
}
