// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/WindowPlacement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

QPoint PlaceBeside(const QRect& main, const QSize& size, const QRect& screen) {
    constexpr int kGap = 8;
    const QPoint candidates[] = {
        {main.right() + 1 + kGap, main.top()},
        {main.left() - kGap - size.width(), main.top()},
        {main.left(), main.bottom() + 1 + kGap},
        {main.left(), main.top() - kGap - size.height()},
    };
    // Level with the main window's edge, but moved along that edge to stay on the screen.
    const auto onScreen = [&](QPoint at) {
        at.setX(std::max(std::min(at.x(), screen.right() + 1 - size.width()), screen.left()));
        at.setY(std::max(std::min(at.y(), screen.bottom() + 1 - size.height()), screen.top()));
        return at;
    };
    for (int i = 0; i < 4; ++i) {
        const QPoint& c = candidates[i];
        const bool sideways = i < 2;
        const bool fits =
            sideways ? c.x() >= screen.left() && c.x() + size.width() - 1 <= screen.right()
                     : c.y() >= screen.top() && c.y() + size.height() - 1 <= screen.bottom();
        if (fits) {
            return onScreen(c);
        }
    }
    return onScreen(candidates[2]);
}

void MoveBesideParent(QWidget& view) {
    QWidget* main = view.parentWidget();
    if (main == nullptr || !main->isVisible() || view.screen() == nullptr) {
        return;
    }
    view.move(PlaceBeside(main->frameGeometry(), view.frameGeometry().size(),
                          main->screen()->availableGeometry()));
}
