// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's place kept between runs, on a real X server with a window manager (jwm)
// that frames the window with a title bar: started three times, it opens each time where it
// stood when it was closed.

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/MainWindowWiring.h"
#include "app/WindowPlace.h"
#include "monitor/CMeterMonitorDlg.h"
#include "tests/support/FakeSerialBackend.h"
#include "tests/support/MeterLine.h"
#include "tests/support/QtTestMain.h"
#include "ui/SettingsStore.h"

namespace {

constexpr int kWaitMs = 10000;

// One run of the program's main window: placed from the store, shown, closed, kept.
QPoint OneRun(SettingsStore& store) {
    VirtualClock clock;
    FakeSerialBackend backend{clock};
    CMeterMonitorDlg window{backend, clock};
    WireMainWindow(window);
    RestoreWindowPlace(window, store);
    window.OnInitDialog();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return {-1, -1};
    }
    // The frame is known once the window manager has put its own around the window.
    if (!QTest::qWaitFor([&] { return window.frameGeometry() != window.geometry(); }, kWaitMs)) {
        return {-2, -2};
    }
    const QPoint frame = window.frameGeometry().topLeft();
    window.DestroyWindow();
    window.hide();
    RememberWindowPlace(window, store);
    return frame;
}

}  // namespace

class WindowPlaceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensWhereItWasClosed();

private:
    std::unique_ptr<QProcess> m_manager;
};

void WindowPlaceTest::initTestCase() {
    const QString jwm = QStandardPaths::findExecutable(QStringLiteral("jwm"));
    if (jwm.isEmpty()) {
        QSKIP("jwm is not installed (scripts/setup.sh installs it)");
    }
    m_manager = std::make_unique<QProcess>();
    m_manager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_manager->setStandardOutputFile(QProcess::nullDevice());
    m_manager->start(jwm, {});
    QVERIFY(m_manager->waitForStarted());
    // The manager frames windows once it runs: a window of our own shows when it does.
    bool framed = false;
    for (int attempt = 0; attempt < 20 && !framed; ++attempt) {
        QWidget probe;
        probe.resize(100, 100);
        probe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&probe));
        framed = QTest::qWaitFor([&] { return probe.frameGeometry() != probe.geometry(); }, 500);
    }
    QVERIFY2(framed, "the window manager put no frame around a window");
}

void WindowPlaceTest::cleanupTestCase() {
    if (m_manager) {
        m_manager->terminate();
        m_manager->waitForFinished();
    }
}

void WindowPlaceTest::opensWhereItWasClosed() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SettingsStore store(dir.filePath(QStringLiteral("metermonitor.ini")));
    // Where an older version left it, as a point: the window opens there, give or take its
    // frame, and from then on exactly where it was closed.
    store.SetValue(QStringLiteral("window/position"), QPoint(160, 140));
    const QPoint first = OneRun(store);
    QVERIFY2((first - QPoint(160, 140)).manhattanLength() <= 64,
             qPrintable(QStringLiteral("%1,%2").arg(first.x()).arg(first.y())));
    for (int run = 0; run < 2; ++run) {
        QCOMPARE(OneRun(store), first);
    }
    QVERIFY(!store.WindowPosition().has_value());
}

MM_QTEST_MAIN(WindowPlaceTest, Language::Chinese)
#include "app_window_place_test.moc"
