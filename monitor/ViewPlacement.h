// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where a view window opens beside the main window, in screen pixels.
struct ScreenBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Right of the main window, else left of it, else below, else above, each within `screen`
// (its free area) and aligned with the main window as far as the screen lets it. When it
// fits beside on no side, the side where it covers least of the main window, still within
// the screen; a view larger than the screen is made to fit it.
ScreenBox PlaceBeside(const ScreenBox& main, int width, int height, const ScreenBox& screen,
                      int gap = 8);
