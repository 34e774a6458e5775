// SPDX-License-Identifier: GPL-3.0-or-later
// The monitoring program against the simulated meter on a pseudo-terminal, real clock.

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <memory>

#include "app/CCommSettingsDlg.h"
#include "app/CMeterMonitorApp.h"
#include "app/MainWindowWiring.h"
#include "core/ExchangeObserver.h"
#include "core/ExchangeWait.h"
#include "link/Clock.h"
#include "link/Exchange.h"
#include "link/ModbusFrames.h"
#include "link/PosixSerialPort.h"
#include "monitor/CMeterMonitorDlg.h"
#include "res/resource.h"
#include "sim/MeterSimulator.h"
#include "tests/support/ModalHelpers.h"
#include "tests/support/QtTestMain.h"

namespace {

// "230.12 V" -> 230.12 (in the base unit).
double Value(const QString& text, const QString& unit) {
    static const QRegularExpression pattern(QStringLiteral("^(-?\\d+\\.\\d+) (K?)(\\S+)$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch() || m.captured(3) != unit) {
        return -1.0;
    }
    return m.captured(1).toDouble() * (m.captured(2).isEmpty() ? 1.0 : 1000.0);
}

struct Recorder : ExchangeObserver {
    std::vector<ExchangeRecord> records;
    void OnExchange(const ExchangeRecord& record) override { records.push_back(record); }
};

struct PtyBench {
    MeterSimulator sim;
    PosixSerialPort port;
    SteadyClock clock;
    CMeterMonitorDlg window{port, clock};

    explicit PtyBench(MeterIdentity identity) : sim(identity) { WireMainWindow(window); }

    bool Open(int baud, std::uint8_t address) {
        std::string error;
        if (!sim.Start(&error)) {
            qWarning("simulator: %s", error.c_str());
            return false;
        }
        window.m_strCommPath = QString::fromStdString(sim.DevicePath());
        window.m_nBaudRate = baud;
        window.m_bySlaveAddr = address;
        window.OnInitDialog();
        return port.IsOpen();
    }
    ~PtyBench() { sim.Stop(); }
};

}  // namespace

class MonitorE2eTest : public QObject {
    Q_OBJECT
private slots:
    void ticksShowTheSimulatorsValues();
    void pollsAt2400AndSkipsALateReplyLater();
    void scanFindsTheSimulatorAtThree();
    void demoStartsPresetAndPolls();
};

void MonitorE2eTest::ticksShowTheSimulatorsValues() {
    PtyBench bench({1, 9600, 0});
    QVERIFY(bench.Open(9600, 1));
    CMeterMonitorDlg& w = bench.window;
    for (int tick = 0; tick < 3; ++tick) {
        w.OnTimer(1);
    }
    QCOMPARE(w.m_nReplyCount, 2);
    QCOMPARE(w.GetDlgItemText(IDC_FAILED), QStringLiteral("0"));
    for (int id : {IDC_VOLT_A, IDC_VOLT_B, IDC_VOLT_C, IDC_VOLT_SUM}) {
        const double volts = Value(w.GetDlgItemText(id), QStringLiteral("V"));
        QVERIFY2(volts > 200.0 && volts < 260.0, qPrintable(w.GetDlgItemText(id)));
    }
    const double lineVolts = Value(w.GetDlgItemText(IDC_LINEV_SUM), QStringLiteral("V"));
    QVERIFY2(lineVolts > 350.0 && lineVolts < 450.0, qPrintable(w.GetDlgItemText(IDC_LINEV_SUM)));
    const double hz = Value(w.GetDlgItemText(IDC_FREQ), QStringLiteral("Hz"));
    QVERIFY2(hz > 49.0 && hz < 51.0, qPrintable(w.GetDlgItemText(IDC_FREQ)));
    QVERIFY(w.GetDlgItemText(IDC_EP_FWD).endsWith(QStringLiteral("Wh")));
    QVERIFY(w.GetDlgItemText(IDC_EP_REV).startsWith(QLatin1Char('-')));
    QCOMPARE(w.GetDlgItemText(IDC_SYS_SUMMARY).count(QLatin1Char(',')), 2);
    // Every tick asked for both blocks of address 1, in this order.
    const auto heard = bench.sim.Heard();
    QCOMPARE(int(heard.size()), 6);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        QCOMPARE(int(heard[i].at(0)), 1);
        QCOMPARE(int(heard[i].at(2)), i % 2 == 0 ? 0x03 : 0x00);
    }
}

void MonitorE2eTest::pollsAt2400AndSkipsALateReplyLater() {
    PtyBench bench({1, 2400, 0});
    QVERIFY(bench.Open(2400, 1));
    CMeterMonitorDlg& w = bench.window;
    QCOMPARE(w.m_nPollInterval, 1500);
    // 8 + 87 characters of 11 bits take 436 ms at 2400 baud; the measurement read waits for
    // them, then the 1500 ms period leaves a pause before the next tick.
    const int pause = w.m_nPollInterval - 786;
    for (int tick = 0; tick < 2; ++tick) {
        w.OnTimer(1);
        QTest::qWait(pause);
    }
    QCOMPARE(w.m_nReplyCount, 1);
    QCOMPARE(w.GetDlgItemText(IDC_FAILED), QStringLiteral("0"));
    const double volts = Value(w.GetDlgItemText(IDC_VOLT_A), QStringLiteral("V"));
    QVERIFY2(volts > 200.0 && volts < 260.0, qPrintable(w.GetDlgItemText(IDC_VOLT_A)));
    QVERIFY(!w.GetDlgItemText(IDC_SYS_SUMMARY).isEmpty());

    // A reply the meter holds back misses even the longer wait ...
    bench.sim.SetLateDelayMs(600);
    bench.sim.SetFault(SimFault::Late, 1);
    TransactionOptions read;
    read.flush = FlushAt::None;
    read.function = 0x03;
    read.address = 1;
    read.replyLength = 87;
    read.waitMs = ExchangeWaitMs(kReplyWaitMs, 8, 87, 2400);
    const TransactionResult late = w.Exchange(BuildReadRequest(w.m_txFrame, 1, 0x0000, 41), read);
    QVERIFY(!late.Found());
    QVERIFY(late.count < 87);
    // ... and the rest of it waits in the port until the next tick, whose first exchange
    // finds its own reply behind it.
    QTest::qWait(800);
    Recorder recorder;
    w.Link().SetObserver(&recorder);
    w.OnTimer(1);
    w.Link().SetObserver(nullptr);
    QCOMPARE(int(recorder.records.size()), 2);
    const ExchangeRecord& system = recorder.records.front();
    QVERIFY2(system.found > 0,
             qPrintable(
                 QStringLiteral("count %1, at %2").arg(system.received.size()).arg(system.found)));
    QCOMPARE(int(system.received.size()), system.found + 43);
    QCOMPARE(w.m_nReplyCount, 2);
    QCOMPARE(w.GetDlgItemText(IDC_FAILED), QStringLiteral("0"));
}

void MonitorE2eTest::scanFindsTheSimulatorAtThree() {
    PtyBench bench({3, 9600, 0});
    QVERIFY(bench.Open(9600, 0));
    CMeterMonitorDlg& w = bench.window;
    w.OnScanAddress();
    QTRY_VERIFY_WITH_TIMEOUT(!w.IsTimerActive(2), 15000);
    QCOMPARE(int(w.m_bySlaveAddr), 3);
    QCOMPARE(w.GetDlgItemText(IDC_SLAVE_ADDR), QStringLiteral("3"));
    QCOMPARE(w.m_nTickCount, 3);
    QVERIFY(!w.IsTimerActive(1));
    const QString summary = QStringLiteral("串行口:%1\r\n\r\n波特率:9600\r\n\r\n校验位:无校验")
                                .arg(QString::fromStdString(bench.sim.DevicePath()));
    QCOMPARE(w.GetDlgItemText(IDC_PORT_SUMMARY), summary);
    const auto heard = bench.sim.Heard();
    QCOMPARE(int(heard.size()), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(int(heard[std::size_t(i)].at(0)), i + 1);
    }
    // Found, then polled by one press of Run.
    w.OnRunStop();
    w.KillTimer(1);
    w.OnTimer(1);
    QCOMPARE(w.m_nReplyCount, 3);
}

void MonitorE2eTest::demoStartsPresetAndPolls() {
    StartOptions options;
    options.demo = true;
    CMeterMonitorApp app(options);
    bool polled = false;
    ModalScript script;
    script.Then([&](QWidget* w) {
        auto* d = qobject_cast<CCommSettingsDlg*>(w);
        QVERIFY(d != nullptr);
        QVERIFY(app.Simulator() != nullptr);
        QCOMPARE(d->GetDlgItemText(IDC_COMM_PORT),
                 QString::fromStdString(app.Simulator()->DevicePath()));
        QTest::mouseClick(d->GetDlgItem(IDOK), Qt::LeftButton);
    });
    script.Then([&](QWidget* w) {
        auto* m = qobject_cast<CMeterMonitorDlg*>(w);
        QVERIFY(m != nullptr);
        QCOMPARE(m->GetDlgItemText(IDC_SLAVE_ADDR), QStringLiteral("1"));
        QTest::mouseClick(m->GetDlgItem(IDC_RUN), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m->m_nReplyCount >= 1, 10000);
        QVERIFY(!m->GetDlgItemText(IDC_VOLT_A).isEmpty());
        polled = true;
        QTest::mouseClick(m->GetDlgItem(IDCANCEL), Qt::LeftButton);
    });
    script.Start();
    QCOMPARE(app.InitInstance(), false);
    QVERIFY(polled);
}

MM_QTEST_MAIN(MonitorE2eTest, Language::Chinese)
#include "monitor_e2e_test.moc"
