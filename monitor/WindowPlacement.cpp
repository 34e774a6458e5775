// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/WindowPlacement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {

constexpr int kGap = 8;

// A rectangle of `size` at `at`, moved as little as it takes to lie within `room`.
QRect Within(QPoint at, QSize size, const QRect& room) {
    at.setX(std::max(std::min(at.x(), room.right() + 1 - size.width()), room.left()));
    at.setY(std::max(std::min(at.y(), room.bottom() + 1 - size.height()), room.top()));
    return {at, size};
}

long long Area(const QRect& r) {
    return r.isEmpty() ? 0 : static_cast<long long>(r.width()) * r.height();
}

// The room on one side of the main window, and where a window there stands: level with the
// main window's top (sideways) or left edge.
struct Side {
    QRect room;
    QPoint at;
};

}  // namespace

QRect PlaceBeside(const QRect& main, QSize size, const QRect& screen, std::optional<QSize> minimum,
                  const QRect& keepClear) {
    size = size.boundedTo(screen.size());
    const QSize least = minimum ? minimum->boundedTo(size) : size;
    const Side sides[] = {
        {QRect(QPoint(main.right() + 1 + kGap, screen.top()), screen.bottomRight()),
         {main.right() + 1 + kGap, main.top()}},
        {QRect(screen.topLeft(), QPoint(main.left() - kGap - 1, screen.bottom())),
         {main.left() - kGap - size.width(), main.top()}},
        {QRect(QPoint(screen.left(), main.bottom() + 1 + kGap), screen.bottomRight()),
         {main.left(), main.bottom() + 1 + kGap}},
        {QRect(screen.topLeft(), QPoint(screen.right(), main.top() - kGap - 1)),
         {main.left(), main.top() - kGap - size.height()}},
    };
    for (const Side& side : sides) {
        if (side.room.width() >= size.width() && side.room.height() >= size.height()) {
            return Within(side.at, size, side.room);
        }
    }
    // The side that keeps the most of the window, made smaller.
    const Side* roomiest = nullptr;
    QSize smaller;
    for (const Side& side : sides) {
        const QSize fits = size.boundedTo(side.room.size());
        if (fits.width() >= least.width() && fits.height() >= least.height() &&
            (roomiest == nullptr || Area(QRect({}, fits)) > Area(QRect({}, smaller)))) {
            roomiest = &side;
            smaller = fits;
        }
    }
    if (roomiest != nullptr) {
        return Within(roomiest->at, smaller, roomiest->room);
    }
    // Over the main window as little as can be, never over what must stay in view. The sides'
    // places first, so that of equals the one beside it wins.
    std::vector<QPoint> places;
    for (const Side& side : sides) {
        places.push_back(side.at);
    }
    const int xs[] = {screen.left(), main.left(), main.right() + 1 - size.width(),
                      screen.right() + 1 - size.width()};
    const int ys[] = {screen.top(), main.top(), main.bottom() + 1 - size.height(),
                      screen.bottom() + 1 - size.height()};
    for (const int y : ys) {
        for (const int x : xs) {
            places.emplace_back(x, y);
        }
    }
    std::optional<QRect> best;
    long long bestOverlap = 0;
    for (const QPoint& at : places) {
        const QRect box = Within(at, size, screen);
        if (!keepClear.isEmpty() && box.intersects(keepClear)) {
            continue;
        }
        const long long overlap = Area(box.intersected(main));
        if (!best || overlap < bestOverlap) {
            best = box;
            bestOverlap = overlap;
        }
    }
    if (best) {
        return *best;
    }
    // Too large to pass the boxes: beside them, in the most room the screen has there.
    const QRect rooms[] = {
        QRect(QPoint(keepClear.right() + 1 + kGap, screen.top()), screen.bottomRight()),
        QRect(screen.topLeft(), QPoint(keepClear.left() - kGap - 1, screen.bottom())),
        QRect(QPoint(screen.left(), keepClear.bottom() + 1 + kGap), screen.bottomRight()),
        QRect(screen.topLeft(), QPoint(screen.right(), keepClear.top() - kGap - 1)),
    };
    const QRect* room = &rooms[0];
    for (const QRect& r : rooms) {
        if (Area(QRect({}, size.boundedTo(r.size()))) >
            Area(QRect({}, size.boundedTo(room->size())))) {
            room = &r;
        }
    }
    return Within(room->topLeft(), size.boundedTo(room->size()), *room);
}

void MoveBesideParent(QWidget& view, const QRect& keepClear) {
    const QWidget* main = view.parentWidget();
    if (main == nullptr || !main->isVisible() || main->screen() == nullptr) {
        return;
    }
    const QRect frame = main->frameGeometry();
    QSize decoration = view.frameGeometry().size() - view.size();
    if (decoration.isNull()) {
        decoration = frame.size() - main->size();
    }
    const QSize least = view.minimumSizeHint().expandedTo(view.minimumSize()) + decoration;
    const QRect box = PlaceBeside(frame, view.size() + decoration,
                                  main->screen()->availableGeometry(), least, keepClear);
    if (box.size() != view.size() + decoration) {
        view.resize(box.size() - decoration);
    }
    view.move(box.topLeft());
}
