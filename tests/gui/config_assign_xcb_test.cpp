// SPDX-License-Identifier: GPL-3.0-or-later
// 依次设置地址 on a real X server against the simulator, in Chinese and English: two meters
// that join one after the other given 21 and 22 and PT 100, CT 50, each text whole in its control,
// and the dialog's picture for the artifacts.

#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/MainWindowWiring.h"
#include "config/CAssignAddressDlg.h"
#include "link/Clock.h"
#include "link/PosixSerialPort.h"
#include "monitor/CMeterMonitorDlg.h"
#include "sim/MeterSimulator.h"
#include "tests/support/ModalHelpers.h"
#include "tests/support/QtTestMain.h"
#include "ui/Language.h"
#include "ui/ProgramUi.h"

class ConfigAssignXcbTest : public QObject {
    Q_OBJECT
private slots:
    void screenshotOfARun_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("chinese") << QString();
        QTest::newRow("english") << QStringLiteral("-en");
    }

    void screenshotOfARun() {
        if (QGuiApplication::platformName() != u"xcb") {
            QSKIP("needs an X server (run under xvfb-run)");
        }
        QFETCH(QString, suffix);
        QVERIFY(UseLanguage(suffix.isEmpty() ? Language::Chinese : Language::English));
        SetDialogBkColor();
        MeterSimulator sim;
        std::string error;
        QVERIFY2(sim.Start(&error), error.c_str());
        PosixSerialPort port;
        SteadyClock clock;
        auto window = std::make_unique<CMeterMonitorDlg>(port, clock);
        WireMainWindow(*window);
        window->m_strCommPath = QString::fromStdString(sim.DevicePath());
        window->m_bySlaveAddr = 1;
        window->OnInitDialog();
        window->move(0, 0);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        // The next meter is connected once the one before has left address 1.
        QTimer joiner;
        int joined = 0;
        QObject::connect(&joiner, &QTimer::timeout, [&] {
            if (joined == 0 && sim.MetersAt(1) == 0) {
                sim.Join({1, 9600, 0});
                ++joined;
            }
        });
        joiner.start(50);

        QPixmap shot;
        QString status;
        int rows = 0;
        ModalScript script;
        script.Then([&](QWidget* modal) {
            auto* dlg = qobject_cast<CAssignAddressDlg*>(modal);
            QVERIFY(dlg != nullptr);
            QVERIFY(QTest::qWaitForWindowExposed(dlg));
            dlg->findChild<QSpinBox*>(QStringLiteral("assignFirstAddress"))->setValue(21);
            dlg->findChild<QSpinBox*>(QStringLiteral("assignCount"))->setValue(2);
            dlg->findChild<QGroupBox*>(QStringLiteral("assignJob"))->setChecked(true);
            dlg->findChild<QSpinBox*>(QStringLiteral("assignPt"))->setValue(100);
            dlg->findChild<QSpinBox*>(QStringLiteral("assignCt"))->setValue(50);
            dlg->findChild<QPushButton*>(QStringLiteral("assignStart"))->click();
            QTRY_VERIFY_WITH_TIMEOUT(!dlg->Running(), 60000);
            QTest::qWait(50);
            for (QWidget* control : dlg->findChildren<QWidget*>()) {
                if (control->isVisible() && (qobject_cast<QAbstractButton*>(control) ||
                                             (qobject_cast<QLabel*>(control) &&
                                              !qobject_cast<QLabel*>(control)->wordWrap()))) {
                    QVERIFY2(control->width() >= control->minimumSizeHint().width(),
                             qPrintable(control->objectName()));
                }
            }
            status = dlg->findChild<QLabel*>(QStringLiteral("assignStatus"))->text();
            rows = dlg->findChild<QTableWidget*>(QStringLiteral("assignTable"))->rowCount();
            shot = dlg->grab();
            dlg->findChild<QPushButton*>(QStringLiteral("assignClose"))->click();
        });
        script.Start();
        window->Command([&] { window->OnAssignAddresses(); });
        QVERIFY(script.Done());
        QCOMPARE(rows, 2);
        QVERIFY2(status.contains(QStringLiteral("21,22")), qPrintable(status));
        QCOMPARE(sim.MetersAt(21), 1);
        QCOMPARE(sim.MetersAt(22), 1);
        for (std::size_t i = 0; i < 2; ++i) {
            sim.WithModel(i, [](MeterModel& m) {
                QCOMPARE(m.Pt(), std::uint16_t{100});
                QCOMPARE(m.Ct(), std::uint16_t{50});
            });
        }
        QVERIFY(!shot.isNull());
        const QByteArray dir = qgetenv("METERMONITOR_ARTIFACTS");
        if (!dir.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(dir));
            const QString file = QDir(QString::fromLocal8Bit(dir))
                                     .filePath(QStringLiteral("assign-dialog%1.png").arg(suffix));
            QVERIFY2(shot.save(file), qPrintable(file));
        }
        window.reset();
        sim.Stop();
        UseLanguage(Language::Chinese);
    }
};

MM_QTEST_MAIN(ConfigAssignXcbTest, Language::Chinese)
#include "config_assign_xcb_test.moc"
