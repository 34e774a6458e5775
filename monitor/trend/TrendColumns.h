// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "monitor/trend/TrendHistory.h"

// A trend line holds at most one point per pixel column of its time axis: more cannot be
// seen, and each costs drawing. Columns are anchored to the epoch, so a line built whole and
// one grown a tick at a time hold the same points.

// The column of the axis a time falls in, for columns of `columnMs` each (at least 1).
std::int64_t TrendColumnOf(std::int64_t atMs, std::int64_t columnMs);

// The width of a column for a span drawn across `pixels` columns.
std::int64_t TrendColumnMs(std::int64_t spanMs, int pixels);

// The points to draw: the newest point of each column, oldest first, from `fromMs` on.
std::vector<TrendHistory::Point> TrendOnePerColumn(const std::deque<TrendHistory::Point>& points,
                                                   std::int64_t fromMs, std::int64_t columnMs);
