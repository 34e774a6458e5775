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

}  // namespace
