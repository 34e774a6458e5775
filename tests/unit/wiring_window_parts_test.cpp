// SPDX-License-Identifier: GPL-3.0-or-later
// The wiring window's parts without widgets: the last readings and their median, which start
// afresh at other settings; the place beside the main window on the screen.

#include <gtest/gtest.h>

#include "monitor/WindowPlacement.h"
#include "monitor/wiring/RecentReadings.h"
#include "tests/support/HandReading.h"

namespace {

meter::Reading WithVolts(double volts, std::uint16_t pt = 1, std::uint8_t wiring = 0) {
    meter::Reading reading = Blank(wiring, pt);
    Set(reading, "voltage_a", volts);
    return reading;
}

double VoltsOf(const std::optional<meter::Reading>& reading) {
    return reading->Find("voltage_a")->value;
}

TEST(RecentReadings, TheMedianOfTheLastFew) {
    RecentReadings recent(3);
    EXPECT_FALSE(recent.Median());
    recent.Add(WithVolts(230.0));
    EXPECT_EQ(VoltsOf(recent.Median()), 230.0);
    // One odd reading is outvoted.
    recent.Add(WithVolts(0.0));
    recent.Add(WithVolts(231.0));
    EXPECT_EQ(recent.Count(), 3u);
    EXPECT_EQ(VoltsOf(recent.Median()), 230.0);
    // The oldest goes: 0, 231, 232.
    recent.Add(WithVolts(232.0));
    EXPECT_EQ(recent.Count(), 3u);
    EXPECT_EQ(VoltsOf(recent.Median()), 231.0);
}

TEST(RecentReadings, OtherSettingsStartAfresh) {
    const struct {
        const char* name;
        meter::Reading next;
        std::size_t count;
    } rows[] = {
        {"same settings", WithVolts(100.0), 3},
        {"another PT", WithVolts(100.0, 2), 1},
        {"another wiring mode", WithVolts(100.0, 1, 1), 1},
        {"another CT", Blank(0, 1, 5), 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RecentReadings recent;
        recent.Add(WithVolts(230.0));
        recent.Add(WithVolts(230.0));
        recent.Add(row.next);
        EXPECT_EQ(recent.Count(), row.count);
        if (row.count == 1) {
            EXPECT_EQ(VoltsOf(recent.Median()), VoltsOf(row.next));
        }
    }
}

TEST(WindowPlacement, BesideTheMainWindowAndOnTheScreen) {
    const QRect screen(0, 0, 1280, 1024);
    const QSize size(600, 500);
    const struct {
        const char* name;
        QRect main;
        QSize size;
        QPoint at;
    } rows[] = {
        {"room on the right", {100, 50, 500, 400}, size, {608, 50}},
        {"room on the left only", {700, 50, 500, 400}, size, {92, 50}},
        {"room below only", {200, 10, 1000, 400}, size, {200, 418}},
        {"room above only", {200, 520, 1000, 400}, size, {200, 12}},
        // At the screen's top right it covers 420 x 200 of the main window, the least.
        {"no room anywhere: covering the least", {100, 300, 1000, 500}, size, {680, 0}},
        {"on the right, moved up from the bottom", {100, 800, 500, 200}, size, {608, 524}},
        {"main window partly off the top", {100, -30, 500, 400}, size, {608, 0}},
        {"larger than the screen: its corner on it", {100, 50, 500, 400}, {1400, 1100}, {0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QPoint at = PlaceBeside(row.main, row.size, screen).topLeft();
        EXPECT_EQ(at, row.at) << at.x() << "," << at.y();
        if (row.size.width() <= screen.width()) {
            EXPECT_TRUE(screen.contains(QRect(at, row.size)));
        }
    }
}

}  // namespace
