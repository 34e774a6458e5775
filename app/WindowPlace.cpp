// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "ui/SettingsStore.h"

void RememberWindowPlace(const QWidget& window, SettingsStore& store) {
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
