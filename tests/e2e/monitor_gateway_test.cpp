// SPDX-License-Identifier: GPL-3.0-or-later
// The main window polling through a gateway on the network (metersim --tcp, real clock, the
// program's own backend): the summary names the gateway, and a gateway killed and started
// again at the same address costs one message, which goes by itself with the gateway's
// return, and polling goes on by itself; meanwhile the strip speaks of the gateway.

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config/FindMeterDlg.h"
#include "link/Clock.h"
#include "link/LineBackend.h"
#include "monitor/CMeterMonitorDlg.h"
#include "monitor/MeterTexts.h"
#include "res/Texts.h"
#include "res/resource.h"
#include "tests/support/MetersimProcess.h"
#include "tests/support/ModalHelpers.h"
#include "tests/support/QtTestMain.h"
#include "ui/Language.h"
#include "words/PortWords.h"
#include "words/ReasonWords.h"

namespace {

// The picture, into $METERMONITOR_ARTIFACTS when that is set.
void SaveShot(const QPixmap& picture, const char* name) {
    const QByteArray dir = qgetenv("METERMONITOR_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        picture.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
    }
}

bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < ms) {
        QTest::qWait(20);
    }
    return done();
}

std::vector<std::string> GatewayOptions(bool mbap, const std::string& port) {
    std::vector<std::string> options{"--tcp", port};
    if (mbap) {
        options.push_back("--mbap");
    }
    return options;
}

}  // namespace

class MonitorGatewayTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { UseLanguage(Language::Chinese); }

    void gatewayRestartedWhileThePollsGoOn_data() {
        QTest::addColumn<bool>("mbap");
        QTest::addColumn<bool>("english");
        QTest::newRow("rtu over tcp") << false << false;
        QTest::newRow("modbus tcp") << true << false;
        QTest::newRow("rtu over tcp, english") << false << true;
    }

    void gatewayRestartedWhileThePollsGoOn() {
        QFETCH(bool, mbap);
        QFETCH(bool, english);
        // The window takes its texts when it is built.
        QVERIFY(UseLanguage(english ? Language::English : Language::Chinese));
        auto gateway = std::make_unique<Metersim>(GatewayOptions(mbap, "0"));
        const std::string url = gateway->FirstLine();
        QVERIFY(!url.empty());
        const std::string port = url.substr(url.rfind(':') + 1);

        // As the program builds its line: a connect never outlasts a tick.
        LineBackend backend(200);
        SteadyClock clock;
        CMeterMonitorDlg w{backend, clock, LineWorker::Mode::Threaded};
        w.m_strCommPath = QString::fromStdString(url);
        w.m_nCommPort = 0;
        w.m_nBaudRate = 9600;
        w.m_nParity = 0;
        w.OnInitDialog();
        w.SetDlgItemText(IDC_SLAVE_ADDR, QStringLiteral("1"));
        w.UpdateData(true, false);
        QVERIFY(backend.IsOpen());
        const QString summary =
            QString::fromStdString(PortSummaryText(url, 9600, 0, false, TrText));
        QCOMPARE(w.GetDlgItemText(IDC_PORT_SUMMARY), summary);
        const auto strip = [&] {
            auto* reason = w.findChild<QLabel*>(QStringLiteral("statusReason"));
            return reason != nullptr ? reason->text() : QString();
        };

        // The box that tells of the lost gateway is left open: the gateway comes back
        // beneath it, and it goes by itself once the next tick has reconnected.
        ModalScript boxes;
        QString told;
        QString stripWhileAway;
        std::optional<int> closedWith;
        const long long ticksBefore = w.m_nTickCount;
        boxes.Then([&](QWidget* box) {
            told = qobject_cast<QMessageBox*>(box)->text();
            QObject::connect(qobject_cast<QDialog*>(box), &QDialog::finished,
                             [&](int result) { closedWith = result; });
            SaveShot(box->grab(), english ? "gateway-lost-box-en.png" : "gateway-lost-box.png");
            QTimer::singleShot(1500, box, [&] {
                stripWhileAway = strip();
                SaveShot(w.grab(), english ? "gateway-lost-en.png" : "gateway-lost.png");
                gateway = std::make_unique<Metersim>(GatewayOptions(mbap, port));
            });
            // Answered only if it never goes by itself, and then the test fails below.
            QTimer::singleShot(20000, box, [box] { qobject_cast<QDialog*>(box)->reject(); });
        });
        boxes.Start();
        w.OnRunStop();
        QVERIFY(WaitFor([&] { return w.m_nReplyCount >= 2; }));

        gateway.reset();  // killed
        QVERIFY(WaitFor([&] { return closedWith.has_value(); }, 30000));
        QCOMPARE(*closedWith, int(QDialog::Accepted));
        QCOMPARE(told, QString::fromStdString(
                           PortErrorText({PortErrorKind::Dropped, url, ECONNRESET, {}}, TrText)));
        // It points to this computer's port alone, never to the command that writes to the
        // meter.
        QVERIFY(told.contains(english ? QStringLiteral("This computer's port only")
                                      : QStringLiteral("仅更改本机串口")));
        QVERIFY(
            !told.contains(english ? QStringLiteral("Line settings") : QStringLiteral("通讯设置")));
        // While it was away the strip spoke of the gateway.
        QVERIFY2(stripWhileAway.startsWith(Tr(texts::kStripGatewayClosed)),
                 qPrintable(stripWhileAway));
        QVERIFY2(stripWhileAway.contains(QString::fromStdString(
                     FailureText({FailureReason::PortError, 0, 0, 0, true}, TrText))),
                 qPrintable(stripWhileAway));
        QVERIFY(w.m_nTickCount >= ticksBefore + 3);
        const long long replies = w.m_nReplyCount;
        QVERIFY(WaitFor([&] { return w.m_nReplyCount >= replies + 2; }));
        QVERIFY(!w.PortLost());
        QCOMPARE(w.GetDlgItemText(IDC_PORT_SUMMARY), summary);
        QCOMPARE(boxes.Texts().size(), 0);  // no box was answered
        w.DestroyWindow();
    }

    // 寻找仪表 through a Modbus TCP gateway whose silent addresses get exception 11 after its
    // own 1 s: addresses only, each waited for past the gateway's answer, none of 1..6 taken
    // for a meter, the meter at 7 found.
    void findMeterThroughAGateway() {
        Metersim gateway({"--tcp", "0", "--mbap", "--address", "7"});
        const std::string url = gateway.FirstLine();
        QVERIFY(!url.empty());
        LineBackend backend(200);
        SteadyClock clock;
        CMeterMonitorDlg w{backend, clock, LineWorker::Mode::Threaded};
        w.m_strCommPath = QString::fromStdString(url);
        w.m_nCommPort = 0;
        w.m_nBaudRate = 9600;
        w.m_nParity = 0;
        w.OnInitDialog();
        QVERIFY(backend.IsOpen());

        QString progressSaid;
        QString found;
        ModalScript windows;
        windows.Then([](QWidget* modal) {
            auto* dialog = qobject_cast<FindMeterDlg*>(modal);
            QVERIFY(dialog != nullptr);
            // The gateway's wait unless one was chosen: 1.5 s.
            QCOMPARE(dialog->Choices().waitMs, std::uint32_t{1500});
            dialog->findChild<QSpinBox*>(QStringLiteral("findTo"))->setValue(10);
            SaveShot(dialog->grab(), "find-meter-gateway.png");
            QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
        });
        windows.Then([&](QWidget* modal) {
            auto* progress = qobject_cast<QProgressDialog*>(modal);
            QVERIFY(progress != nullptr);
            progressSaid = progress->labelText();
        });
        windows.Then([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            found = box->text();
            box->button(QMessageBox::No)->click();
        });
        windows.Start();
        QElapsedTimer took;
        took.start();
        w.OnFindMeter();
        const qint64 ms = took.elapsed();
        QVERIFY(windows.Done());
        QVERIFY2(progressSaid.contains(QStringLiteral("（网关）")), qPrintable(progressSaid));
        QVERIFY2(found.contains(QStringLiteral("在地址 7 找到仪表（网关）")), qPrintable(found));
        QCOMPARE(int{w.m_bySlaveAddr}, 7);
        // Six silent addresses, each ended by the gateway's exception after its 1 s.
        QVERIFY2(ms >= 6000, qPrintable(QString::number(ms)));
        qInfo("found at 7 through the gateway in %lld ms", static_cast<long long>(ms));
        w.DestroyWindow();
    }
};

MM_QTEST_MAIN(MonitorGatewayTest, Language::Chinese)
#include "monitor_gateway_test.moc"
