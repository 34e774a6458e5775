// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Where a window whose frame is `size` opens beside the main window's frame `main` on the
// screen's available area `screen`: to the right of it when it fits there, else to the left,
// else below, else above, level with its top or left edge and moved along that edge to stay
// on the screen; where it fits on no side, below it moved up as far as needed. A window larger
// than the screen is made as small as the screen.
QRect PlaceBeside(const QRect& main, QSize size, const QRect& screen);

// Moves `view` beside its parent window by PlaceBeside, shrunk to the screen if need be;
// nothing while the parent is hidden. A view whose frame is not known yet (not mapped) is
// taken to have the parent's.
void MoveBesideParent(QWidget& view);
