// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/ViewPlacement.h"

#include <algorithm>
#include <climits>

namespace {

// The start of a span of `length` inside [low, low + available), as near `value` as can be.
int Clamp(int value, int low, int length, int available) {
    return std::max(low, std::min(value, low + available - length));
}

bool Within(int start, int length, int low, int available) {
    return start >= low && start + length <= low + available;
}

long long Overlap(const ScreenBox& a, const ScreenBox& b) {
    const long long w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const long long h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

ScreenBox PlaceBeside(const ScreenBox& main, int width, int height, const ScreenBox& screen,
                      int gap) {
    width = std::min(width, screen.width);
    height = std::min(height, screen.height);
    struct Side {
        ScreenBox box;
        bool horizontal;  // beside to the right or left: it may slide up and down
    };
    const Side sides[] = {
        {{main.x + main.width + gap, main.y, width, height}, true},
        {{main.x - gap - width, main.y, width, height}, true},
        {{main.x, main.y + main.height + gap, width, height}, false},
        {{main.x, main.y - gap - height, width, height}, false},
    };
    ScreenBox best;
    long long bestOverlap = LLONG_MAX;
    for (const Side& side : sides) {
        const bool fits = side.horizontal ? Within(side.box.x, width, screen.x, screen.width)
                                          : Within(side.box.y, height, screen.y, screen.height);
        ScreenBox box = side.box;
        box.x = Clamp(box.x, screen.x, width, screen.width);
        box.y = Clamp(box.y, screen.y, height, screen.height);
        if (fits) {
            return box;
        }
        const long long overlap = Overlap(box, main);
        if (overlap < bestOverlap) {
            bestOverlap = overlap;
            best = box;
        }
    }
    return best;
}
