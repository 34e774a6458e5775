// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowPlace.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "ui/SettingsStore.h"

void RememberWindowPlace(const QWidget& window, SettingsStore& store) {
    // The widget learns the frame only on a move; a frame the window manager named after the
    // last one (it may, under load) would be saved as none, and the window would open a frame
    // lower next time. A move to where it stands makes it read the frame again.
    if (QWindow* native = window.windowHandle()) {
        QMoveEvent stay(native->position(), native->position());
        QCoreApplication::sendEvent(native, &stay);
    }
    store.SetWindowGeometry(window.saveGeometry());
}

void RestoreWindowPlace(QWidget& window, const SettingsStore& store) {
    const QByteArray geometry = store.WindowGeometry();
    // restoreGeometry moves a window whose screen is gone onto one that is there.
    if (!geometry.isEmpty() && window.restoreGeometry(geometry)) {
        return;
    }
    const std::optional<QPoint> position = store.WindowPosition();
    if (!position) {
        return;
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().contains(*position)) {
            window.move(*position);
            return;
        }
    }
}
