// SPDX-License-Identifier: GPL-3.0-or-later
// Where the views open: beside the main window, within the screen.

#include <gtest/gtest.h>

#include "monitor/WindowPlacement.h"

namespace {

TEST(ViewPlacement, BesideTheMainWindowWithinTheScreen) {
    const QRect screen(0, 0, 1280, 1024);
    const struct {
        const char* what;
        QRect main;
        int width;
        int height;
        QRect expected;
    } rows[] = {
        {"room on the right", {100, 100, 600, 500}, 500, 400, {708, 100, 500, 400}},
        {"on the right, slid up to stay on the screen",
         {100, 800, 600, 200},
         500,
         400,
         {708, 624, 500, 400}},
        {"no room on the right: left", {700, 100, 500, 500}, 600, 400, {92, 100, 600, 400}},
        {"no room on either side: below", {340, 50, 600, 400}, 900, 500, {340, 458, 900, 500}},
        {"below, slid left to stay on the screen",
         {500, 50, 600, 400},
         900,
         500,
         {380, 458, 900, 500}},
        // Every corner covers 700 x 400 of it; the first wins.
        {"no room anywhere: where it covers the least of the main window",
         {200, 200, 880, 624},
         900,
         600,
         {0, 0, 900, 600}},
        {"larger than the screen: made to fit it",
         {0, 0, 400, 300},
         2000,
         1500,
         {0, 0, 1280, 1024}},
    };
    for (const auto& row : rows) {
        const QRect box = PlaceBeside(row.main, QSize(row.width, row.height), screen);
        EXPECT_EQ(box.x(), row.expected.x()) << row.what;
        EXPECT_EQ(box.y(), row.expected.y()) << row.what;
        EXPECT_EQ(box.width(), row.expected.width()) << row.what;
        EXPECT_EQ(box.height(), row.expected.height()) << row.what;
    }
}

// The wiring check's window (960 x 580, no smaller than 600 x 200) beside the main window as it
// opens, in the middle of a 1600 x 1000 screen: no side takes it whole, so it takes the most
// room there is, below, made as short as that room; nothing of the main window is covered.
TEST(ViewPlacement, MadeSmallerBesideTheMainWindowRatherThanOverIt) {
    const QRect screen(0, 0, 1600, 1000);
    const QSize size(960, 580);
    const QSize least(600, 200);
    const struct {
        const char* what;
        QRect main;
        QRect expected;
    } rows[] = {
        {"without a window manager", {287, 227, 1006, 467}, {287, 702, 960, 298}},
        {"with a title bar", {297, 251, 1006, 497}, {297, 756, 960, 244}},
        // Room on the right at full height beats room above at half of it.
        {"a narrower main window at the left of the screen",
         {0, 300, 900, 467},
         {908, 300, 692, 580}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QRect box = PlaceBeside(row.main, size, screen, least);
        EXPECT_EQ(box, row.expected)
            << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
        EXPECT_FALSE(box.intersects(row.main));
        EXPECT_TRUE(screen.contains(box));
    }
}

// Where even the smallest window fits on no side, it covers as little of the main window as
// it can, and never the measurement boxes; too large to pass them, it is made smaller beside
// them.
TEST(ViewPlacement, NeverOverTheMeasurementBoxes) {
    const QRect screen(0, 0, 1280, 1024);
    const QRect main(100, 300, 1000, 500);
    const QRect boxes(110, 310, 980, 150);
    const QSize size(600, 500);
    // At the screen's top right it would cover 420 x 200 of the main window, boxes and all.
    EXPECT_EQ(PlaceBeside(main, size, screen, size).topLeft(), QPoint(680, 0));
    // Below the boxes it covers more of the main window, 420 x 276, and none of them.
    const QRect box = PlaceBeside(main, size, screen, size, boxes);
    EXPECT_EQ(box, QRect(680, 524, 600, 500));
    EXPECT_FALSE(box.intersects(boxes));

    // The wiring window on a 1280 x 720 screen cannot pass boxes 200 from the top and 260 from
    // its foot: it goes below them, where the room is most, made as short as that room.
    const QRect small(0, 0, 1280, 720);
    const QRect centred(137, 126, 1006, 467);
    const QRect middle(150, 200, 980, 260);
    const QRect beside = PlaceBeside(centred, QSize(960, 580), small, QSize(600, 200), middle);
    EXPECT_EQ(beside, QRect(0, 468, 960, 252));
    EXPECT_FALSE(beside.intersects(middle));
}

}  // namespace
