// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

// Where a window whose frame is `size` opens beside the main window's frame `main` on the
// screen's available area `screen`:
// - to the right of it when it fits there, else to the left, else below, else above, level
//   with its top or left edge and moved along that edge to stay on the screen;
// - where it fits on no side at its size, on the side with the most room, made as small as
//   that room, when that is no smaller than `minimum` (nullopt: it is not made smaller);
// - where nothing fits, at its size where it covers the least of the main window and nothing
//   of `keepClear` (the measurement boxes, in screen coordinates; empty: nothing); when every
//   such place covers them, beside them on the screen, made as small as the room there.
// A window larger than the screen is made as small as the screen.
QRect PlaceBeside(const QRect& main, QSize size, const QRect& screen,
                  std::optional<QSize> minimum = std::nullopt, const QRect& keepClear = QRect());

// Moves `view` beside its parent window by PlaceBeside, no smaller than its minimum size hint,
// keeping clear of `keepClear` (screen coordinates), and resizes it when the room beside is
// smaller; nothing while the parent is hidden. A view whose frame is not known yet (not
// mapped) is taken to have the parent's.
void MoveBesideParent(QWidget& view, const QRect& keepClear = QRect());
