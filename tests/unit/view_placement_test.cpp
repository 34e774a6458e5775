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
        {"no room anywhere: below, moved up to stay on the screen",
         {200, 200, 880, 624},
         900,
         600,
         {200, 424, 900, 600}},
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

}  // namespace
