// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window of `size` opens beside the main window `main` (its frame) on the screen's
// available area `screen`: to the right of it when it fits there, else to the left, else
// below, else above, level with its top or left edge; where none fits, below it moved up as
// far as needed. Always on the screen, as far as the window's size allows.
QPoint PlaceBeside(const QRect& main, const QSize& size, const QRect& screen);

// Moves `view` beside its parent window by PlaceBeside; nothing while the parent is hidden.
void MoveBesideParent(QWidget& view);
