// SPDX-License-Identifier: GPL-3.0-or-later
// The port list of the start-up dialog: a remembered port whose device is gone is marked so,
// and with --demo the built-in meter's device is offered.

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/CCommSettingsDlg.h"
#include "app/CMeterMonitorApp.h"
#include "res/resource.h"
#include "tests/support/FakeSerialBackend.h"
#include "tests/support/ModalHelpers.h"
#include "tests/support/QtTestMain.h"

class PortListTest : public QObject {
    Q_OBJECT
private slots:
    void lastPortWhoseDeviceIsGoneIsMarked();
    void demoOffersTheBuiltInMeter();
};

// GCC 12 at -O2 takes the strings of the rows below for uninitialised once QVERIFY's early
// returns are inlined; they are not.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// A remembered device that is not there now is offered marked as not found: a path or a
// number whose device is gone, and a by-id link left dangling.
void PortListTest::lastPortWhoseDeviceIsGoneIsMarked() {
    QTemporaryDir dir;
    const QString dangling = dir.filePath(QStringLiteral("usb-gone-if00-port0"));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("nothing")), dangling));
    const QString present = dir.filePath(QStringLiteral("present"));
    QFile file(present);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const struct {
        PortChoice last;
        QString head;
    } rows[] = {
        {{0, present.toStdString(), 9600, 0}, present + QStringLiteral(" (上次)")},
        {{0, dangling.toStdString(), 9600, 0}, dangling + QStringLiteral(" (上次，未找到)")},
        {{0, "/dev/metermonitor-no-such-device", 9600, 0},
         QStringLiteral("/dev/metermonitor-no-such-device (上次，未找到)")},
        {{4000, "", 9600, 0}, QStringLiteral("4000 (上次，未找到)")},
    };
    for (const auto& row : rows) {
        CCommSettingsDlg dlg;
        dlg.SetLastPort(row.last);
        dlg.FillPortList({{"/dev/ttyS0", "ttyS0", "", 1, false}});
        auto* combo = qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_COMM_PORT));
        QCOMPARE(combo->itemText(0), row.head);
        QCOMPARE(combo->count(), 2);
    }
}

// With --demo the built-in meter's device heads the port list, as what it is.
void PortListTest::demoOffersTheBuiltInMeter() {
    StartOptions options;
    options.demo = true;
    VirtualClock clock;
    FakeSerialBackend backend(clock);
    CMeterMonitorApp app(options, backend, clock);
    ModalScript script;
    QString field;
    QString head;
    QString headPort;
    script.Then([&](QWidget* w) {
        auto* d = qobject_cast<CCommSettingsDlg*>(w);
        QVERIFY(d != nullptr);
        auto* combo = qobject_cast<QComboBox*>(d->GetDlgItem(IDC_COMM_PORT));
        field = combo->currentText();
        head = combo->itemText(0);
        headPort = combo->itemData(0).toString();
        QTest::mouseClick(d->GetDlgItem(IDCANCEL), Qt::LeftButton);
    });
    script.Start();
    app.InitInstance();
    QVERIFY(script.Done());
    QVERIFY2(field.startsWith(QStringLiteral("/dev/")), qPrintable(field));
    QCOMPARE(head, field + QStringLiteral(" (内置模拟仪表)"));
    QCOMPARE(headPort, field);
}

MM_QTEST_MAIN(PortListTest, Language::Chinese)
#include "monitor_port_list_test.moc"
