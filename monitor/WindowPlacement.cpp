// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/WindowPlacement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

QRect PlaceBeside(const QRect& main, QSize size, const QRect& screen) {
    constexpr int kGap = 8;
    size = size.boundedTo(screen.size());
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
        return QRect(at, size);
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
    const QWidget* main = view.parentWidget();
    if (main == nullptr || !main->isVisible() || main->screen() == nullptr) {
        return;
    }
    const QRect frame = main->frameGeometry();
    QSize decoration = view.frameGeometry().size() - view.size();
    if (decoration.isNull()) {
        decoration = frame.size() - main->size();
    }
    const QRect box =
        PlaceBeside(frame, view.size() + decoration, main->screen()->availableGeometry());
    if (box.size() != view.size() + decoration) {
        view.resize(box.size() - decoration);
    }
    view.move(box.topLeft());
}
