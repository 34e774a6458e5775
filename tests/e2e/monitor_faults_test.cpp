// SPDX-License-Identifier: GPL-3.0-or-later
// The main window against the simulated meter on a pseudo-terminal, real clock: every line
// fault the simulator can show, what the window counts, what it says, and that it recovers.

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "app/MainWindowWiring.h"
#include "link/Clock.h"
#include "link/PosixSerialPort.h"
#include "monitor/CMeterMonitorDlg.h"
#include "monitor/status/LinkStatusStrip.h"
#include "res/resource.h"
#include "sim/MeterSimulator.h"
#include "tests/support/MetersimProcess.h"
#include "tests/support/ModalHelpers.h"
#include "tests/support/QtTestMain.h"

namespace {

// A stable name for the device, as /dev/serial/by-id gives an adapter.
std::string LinkPath(const char* name) {
    return QDir::tempPath().toStdString() + "/metermonitor-" + name + "-" +
           std::to_string(getpid());
}

bool Relink(const std::string& device, const std::string& link) {
    unlink(link.c_str());
    return symlink(device.c_str(), link.c_str()) == 0;
}

// Boxes the window opens are answered and counted; none is expected to stay open.
struct BoxCounter {
    ModalScript script;
    BoxCounter() {
        for (int i = 0; i < 4; ++i) {
            script.AnswerBox();
        }
        script.Start();
    }
    int Seen() const { return static_cast<int>(script.Texts().size()); }
};

void OpenWindow(CMeterMonitorDlg& w, const std::string& path) {
    w.m_strCommPath = QString::fromStdString(path);
    w.m_nBaudRate = 9600;
    w.m_nParity = 0;
    w.OnInitDialog();
    w.SetDlgItemText(IDC_SLAVE_ADDR, QStringLiteral("1"));
    w.UpdateData(true, false);
}

// Runs the event loop until done() or the time is up, by the real clock (the QTRY macros
// count their own steps, and a tick here takes longer than a step).
bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < ms) {
        QTest::qWait(20);
    }
    return done();
}

QString Failed(const CMeterMonitorDlg& w) {
    return w.GetDlgItemText(IDC_FAILED);
}

const QString kStartupSummary =
    QStringLiteral("串行口: %1 \r\n\r\n波特率: 9600 \r\n\r\n校验位:无校验");

struct FaultBench {
    MeterSimulator sim{MeterIdentity{1, 9600, 0}};
    std::string link = LinkPath("fault");
    PosixSerialPort port;
    SteadyClock clock;
    CMeterMonitorDlg window{port, clock};

    FaultBench() { WireMainWindow(window); }

    bool Start() {
        std::string error;
        if (!sim.Start(&error) || !Relink(sim.DevicePath(), link)) {
            qWarning("simulator: %s", error.c_str());
            return false;
        }
        return true;
    }
    ~FaultBench() {
        sim.Stop();
        unlink(link.c_str());
    }
};

using Action = std::function<void(FaultBench&)>;

void SetIdentity(FaultBench& b, MeterIdentity identity) {
    b.sim.WithModel([identity](MeterModel& meter) { meter.SetIdentity(identity); });
}

Action Fault(SimFault fault) {
    return [fault](FaultBench& b) { b.sim.SetFault(fault); };
}

void PollAddress(FaultBench& b, int address) {
    b.window.SetDlgItemText(IDC_SLAVE_ADDR, QString::number(address));
    b.window.UpdateData(true, false);
}

const Action kFaultOff = [](FaultBench& b) { b.sim.SetFault(SimFault::None); };
const Action kMeterBack = [](FaultBench& b) { SetIdentity(b, {1, 9600, 0}); };

QString StripReason(CMeterMonitorDlg& w) {
    return w.Views().Strip()->findChild<QLabel*>(QStringLiteral("statusReason"))->text();
}

}  // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Lamp)

class MonitorFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void faultTable_data();
    void faultTable();
    void metersimRestartedAtTheSameLinkIsPolledAgain();
};

void MonitorFaultsTest::faultTable_data() {
    QTest::addColumn<Action>("fault");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("failed");  // in label 1115 after the fault ticks
    QTest::addColumn<int>("boxes");
    QTest::addColumn<Lamp>("lamp");       // of the strip after the fault ticks
    QTest::addColumn<QString>("reason");  // how the strip's reason starts then
    QTest::addColumn<Action>("recovery");

    const Lamp red = Lamp::Bad;
    const QString framing = QStringLiteral("收到数据，但没有有效的帧：请检查波特率和校验位");
    // Each tick asks for both blocks; a tick fails when the measurement reply is not found.
    QTest::newRow("silence") << Fault(SimFault::Silence) << 2 << 2 << 0 << red
                             << "无应答：请检查接线、子机地址和仪表电源" << kFaultOff;
    // The search skips the garbage ahead of the reply, and the echo of the request: the
    // values come, the lamp says the line is not clean.
    QTest::newRow("noise before the reply")
        << Fault(SimFault::NoiseBefore) << 2 << 0 << 0 << Lamp::Skipped
        << "收到测量数据，但找到应答前跳过了 3 个字节" << kFaultOff;
    QTest::newRow("echo") << Fault(SimFault::Echo) << 2 << 0 << 0 << Lamp::Skipped
                          << "收到测量数据，但找到应答前跳过了 8 个字节" << kFaultOff;
    // A late or split system reply is still on the wire when the measurement request goes
    // out: the meter does not hear it. The late one comes whole into the measurement read's
    // collection, and says so.
    QTest::newRow("late") << Fault(SimFault::Late) << 2 << 2 << 0 << red
                          << "仪表应答太慢（应答在 300 ms 的等待之后才到）：meterctl diagnose"
                          << kFaultOff;
    QTest::newRow("split") << Fault(SimFault::Split) << 2 << 2 << 0 << red << framing << kFaultOff;
    QTest::newRow("bad CRC") << Fault(SimFault::BadCrc) << 2 << 2 << 0 << red
                             << "应答的 CRC 校验错误" << kFaultOff;
    QTest::newRow("other address")
        << Fault(SimFault::OtherAddress) << 2 << 2 << 0 << red << "收到地址 2 的应答" << kFaultOff;
    QTest::newRow("exception") << Fault(SimFault::Exception) << 2 << 2 << 0 << red
                               << "仪表返回异常 4（从站设备故障）" << kFaultOff;
    QTest::newRow("baud mismatch") << Action([](FaultBench& b) {
        SetIdentity(b, {1, 19200, 0});
    }) << 2 << 2 << 0 << red << "无应答"
                                   << kMeterBack;
    QTest::newRow("parity mismatch") << Action([](FaultBench& b) {
        SetIdentity(b, {1, 9600, 2});
    }) << 2 << 2 << 0 << red << "无应答"
                                     << kMeterBack;
    // The broadcast address: no meter answers it, and the strip says why.
    QTest::newRow("address 0") << Action([](FaultBench& b) { PollAddress(b, 0); }) << 2 << 2 << 0
                               << red << "广播地址 0 无应答：0 是广播地址"
                               << Action([](FaultBench& b) { PollAddress(b, 1); });
    // The device vanishes with the first request; the stable name goes with it. The window
    // says so once, then tries the name on every tick until the meter is back behind it.
    QTest::newRow("port gone") << Action([](FaultBench& b) {
        b.sim.SetFault(SimFault::PortGone, 1);
        unlink(b.link.c_str());
    }) << 3 << 3 << 1 << Lamp::Off
                               << "串行口未打开" << Action([](FaultBench& b) {
                                      b.sim.Stop();
                                      QVERIFY(b.Start());
                                  });
}

void MonitorFaultsTest::faultTable() {
    QFETCH(Action, fault);
    QFETCH(int, ticks);
    QFETCH(int, failed);
    QFETCH(int, boxes);
    QFETCH(Lamp, lamp);
    QFETCH(QString, reason);
    QFETCH(Action, recovery);

    FaultBench bench;
    QVERIFY(bench.Start());
    CMeterMonitorDlg& w = bench.window;
    OpenWindow(w, bench.link);
    QVERIFY(bench.port.IsOpen());
    BoxCounter seen;
    // Polling as Run leaves it, with a period never reached: the ticks are the test's.
    w.SetTimer(1, 3'600'000);
    w.OnTimer(1);
    QCOMPARE(w.m_nReplyCount, 0);

    fault(bench);
    for (int tick = 0; tick < ticks; ++tick) {
        w.OnTimer(1);
    }
    QCOMPARE(Failed(w), QString::number(failed));
    QCOMPARE(seen.Seen(), boxes);
    // The strip's lamp and reason speak of the ticks above.
    w.Views().Refresh();
    QCOMPARE(w.Views().Strip()->CurrentLamp(), lamp);
    QVERIFY2(StripReason(w).startsWith(reason), qPrintable(StripReason(w)));

    // The fault stops: the counters and the values move again, with no action.
    recovery(bench);
    if (QTest::currentTestFailed()) {
        return;
    }
    bench.sim.WithModel([](MeterModel& meter) { meter.SetRegister(0x0000, 23456); });
    const long long replies = w.m_nReplyCount;
    for (int tick = 0; tick < 2; ++tick) {
        w.OnTimer(1);
    }
    QCOMPARE(Failed(w), QString::number(failed));
    QCOMPARE(w.m_nReplyCount, replies + 2);
    QVERIFY2(w.GetDlgItemText(IDC_VOLT_A).startsWith(QStringLiteral("234.56")),
             qPrintable(w.GetDlgItemText(IDC_VOLT_A)));
    QCOMPARE(w.GetDlgItemText(IDC_PORT_SUMMARY),
             kStartupSummary.arg(QString::fromStdString(bench.link)));
    QCOMPARE(seen.Seen(), boxes);
}

// The meter's program stopped and started again behind the same name while the window
// polls on its own timer: one message, then polling goes on by itself.
void MonitorFaultsTest::metersimRestartedAtTheSameLinkIsPolledAgain() {
    const std::string link = LinkPath("replug");
    const std::vector<std::string> options{"--link", link};
    auto meter = std::make_unique<Metersim>(options);
    QVERIFY(!meter->FirstLine().empty());

    PosixSerialPort port;
    SteadyClock clock;
    CMeterMonitorDlg w{port, clock};
    WireMainWindow(w);
    OpenWindow(w, link);
    QVERIFY(port.IsOpen());
    BoxCounter seen;
    w.OnRunStop();
    QVERIFY(WaitFor([&] { return w.m_nReplyCount >= 2; }));

    QCOMPARE(meter->StopWith(SIGTERM), 0);
    meter.reset();
    QVERIFY(WaitFor([&] { return seen.Seen() >= 1; }));
    QCOMPARE(seen.Seen(), 1);
    QVERIFY(!port.IsOpen());
    // Ticks go on while the meter is away: failed polls, no more messages.
    const long long ticks = w.m_nTickCount;
    QVERIFY(WaitFor([&] { return w.m_nTickCount >= ticks + 3; }));
    QVERIFY(w.PortLost());
    const long long replies = w.m_nReplyCount;
    w.SetDlgItemText(IDC_PORT_SUMMARY, QString());

    meter = std::make_unique<Metersim>(options);
    QVERIFY(!meter->FirstLine().empty());
    QVERIFY(WaitFor([&] { return w.m_nReplyCount >= replies + 2; }));
    QVERIFY(port.IsOpen());
    QCOMPARE(w.GetDlgItemText(IDC_PORT_SUMMARY), kStartupSummary.arg(QString::fromStdString(link)));
    QCOMPARE(seen.Seen(), 1);
    w.DestroyWindow();
    QCOMPARE(meter->StopWith(SIGTERM), 0);
}

MM_QTEST_MAIN(MonitorFaultsTest, Language::Chinese)
#include "monitor_faults_test.moc"
