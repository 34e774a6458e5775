// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;
class SettingsStore;

// Where the main window stood when it was closed last, kept and given back. The geometry is
// kept whole (Qt's own form, with its frame and screen): a window whose native window exists
// before it is placed is moved by its client area while pos() tells the frame's corner, so a
// point taken with one and given back with the other walks by the frame on every start.
void RememberWindowPlace(const QWidget& window, SettingsStore& store);
// Puts a window not shown yet where RememberWindowPlace left it, on a screen that is there
// now; a place kept by an older version as a point is given to move() as it was.
void RestoreWindowPlace(QWidget& window, const SettingsStore& store);
