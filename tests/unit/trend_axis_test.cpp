// SPDX-License-Identifier: GPL-3.0-or-later
// The trend's time axis: it spans the data it has until it has the whole span, then rolls.

#include <gtest/gtest.h>

#include "monitor/trend/TrendAxis.h"

namespace {

TEST(TrendAxis, SpansTheDataUntilItHasTheWholeSpan) {
    constexpr std::int64_t kSpan = 600'000;
    constexpr std::int64_t kNow = 5'000'000;
    const struct {
        const char* what;
        std::optional<std::int64_t> oldest;
        std::optional<std::int64_t> newest;
        std::int64_t from;
        std::int64_t to;
    } rows[] = {
        {"no data: the last seconds before now", std::nullopt, std::nullopt, kNow - 10'000, kNow},
        {"one point: it starts the axis", 1'000'000, 1'000'000, 1'000'000, 1'010'000},
        {"a few seconds grow into the axis", 1'000'000, 1'004'000, 1'000'000, 1'010'000},
        {"three minutes: the axis is those minutes", 1'000'000, 1'180'000, 1'000'000, 1'180'000},
        {"exactly the span", 1'000'000, 1'600'000, 1'000'000, 1'600'000},
        {"more than the span: it rolls", 1'000'000, 1'900'000, 1'300'000, 1'900'000},
    };
    for (const auto& row : rows) {
        const TrendTimeRange range = TrendAxisRange(row.oldest, row.newest, kSpan, kNow);
        EXPECT_EQ(range.fromMs, row.from) << row.what;
        EXPECT_EQ(range.toMs, row.to) << row.what;
    }
}

// The axis moves a pixel column at a time: its end at the end of the newest point's column.
TEST(TrendAxis, SteppedByWholeColumns) {
    constexpr std::int64_t kSpan = 600'000;
    constexpr std::int64_t kColumn = 2'400;
    const struct {
        const char* what;
        TrendTimeRange range;
        TrendTimeRange stepped;
    } rows[] = {
        {"on a column's end already", {1'000'800, 1'200'000}, {1'000'800, 1'200'000}},
        {"growing: the start stays", {1'000'800, 1'200'001}, {1'000'800, 1'202'400}},
        {"rolling: the length stays", {600'001, 1'200'001}, {602'400, 1'202'400}},
        {"rolling, its oldest point a little younger than the span",
         {601'000, 1'200'001},
         {602'400, 1'202'400}},
        {"just before a column's end", {600'000 - 1, 1'200'000 - 1}, {600'000, 1'200'000}},
        {"before the epoch", {-601'000, -1'000}, {-600'000, 0}},
    };
    for (const auto& row : rows) {
        const TrendTimeRange stepped = TrendSteppedRange(row.range, kColumn, kSpan);
        EXPECT_EQ(stepped.fromMs, row.stepped.fromMs) << row.what;
        EXPECT_EQ(stepped.toMs, row.stepped.toMs) << row.what;
    }
    // Ticks within one column leave the axis where it is; the next column moves it once.
    const TrendTimeRange a = TrendSteppedRange({0, kSpan + 100}, kColumn, kSpan);
    const TrendTimeRange b = TrendSteppedRange({0, kSpan + 2'000}, kColumn, kSpan);
    const TrendTimeRange c = TrendSteppedRange({0, kSpan + 2'500}, kColumn, kSpan);
    EXPECT_EQ(a.toMs, b.toMs);
    EXPECT_EQ(c.toMs, a.toMs + kColumn);
}

}  // namespace
