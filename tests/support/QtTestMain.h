// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A Qt Test main that runs the test class in one language of the user interface, the way the
// program starts in the one chosen, and with a settings store of its own in a temporary
// folder: neither the machine's locale nor what a user or another test process left behind
// changes what the tests see, and the tests leave nothing behind. The journal of the
// window's writes goes to that folder too ($XDG_DATA_HOME), never the user's. A modal window
// nobody answers fails the test at once (ModalGuard).

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/ModalHelpers.h"
#include "ui/Language.h"

#define MM_QTEST_MAIN(TestObject, language)                                              \
    int main(int argc, char* argv[]) {                                                   \
        QApplication app(argc, argv);                                                    \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                         \
        if (!UseLanguage(language)) {                                                    \
            return 1;                                                                    \
        }                                                                                \
        QTemporaryDir settings;                                                          \
        if (!settings.isValid()) {                                                       \
            return 1;                                                                    \
        }                                                                                \
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path()); \
        qputenv("XDG_DATA_HOME", settings.path().toLocal8Bit());                         \
        ModalGuard::Start();                                                             \
        TestObject tc;                                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                                       \
        return QTest::qExec(&tc, argc, argv);                                            \
    }

// Forgets what earlier tests of this process left in the store, as on a first run.
inline void ForgetSettings() {
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("metermonitor"),
              QStringLiteral("metermonitor"))
        .clear();
}
