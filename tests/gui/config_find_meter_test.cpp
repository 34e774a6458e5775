// SPDX-License-Identifier: GPL-3.0-or-later
// 寻找仪表: the search over every line setting and address, what the window takes when a
// meter answers, and the line as it was when none does or the search is cancelled.

#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include "res/Texts.h"
#include "tests/support/CommandBench.h"
#include "tests/support/QtTestMain.h"

namespace {

// The progress dialog of the search: left to run, or cancelled at once.
ModalScript::Step Progress(bool cancel, bool* seen) {
    return [cancel, seen](QWidget* modal) {
        *seen = qobject_cast<QProgressDialog*>(modal) != nullptr;
        if (cancel && *seen) {
            qobject_cast<QProgressDialog*>(modal)->cancel();
        }
    };
}

// Where the probes of the search went: the address of each, at the line it was sent at.
struct Probe {
    int address;
    int baud;
    char parity;
};

}  // namespace

class ConfigFindMeterTest : public QObject {
    Q_OBJECT
private slots:
    void findsAMeterAtAnotherLineAndStartsPolling() {
        // 4800 baud, even parity, address 17: the sixth line setting tried.
        CommandBench bench(9600, 0, 3);
        bench.meter.SetIdentity(MeterIdentity{17, 4800, 2});
        const int interval = bench.window.m_nPollInterval;
        std::vector<Probe> probes;
        bench.backend.SetResponder(
            [&, meter = MeterResponder(bench.meter)](const std::vector<std::uint8_t>& frame,
                                                     const LineSettings& host) {
                probes.push_back({frame.at(0), host.baud, host.parity});
                return meter(frame, host);
            });
        bool progress = false;
        bench.script.Then(Progress(false, &progress));
        bench.script.AnswerBox(QMessageBox::Yes);
        bench.Run(&CMeterMonitorDlg::OnFindMeter);
        QVERIFY(bench.script.Done());
        QVERIFY(progress);
        QVERIFY2(bench.script.Texts().value(0).contains(QStringLiteral("17")),
                 qPrintable(bench.script.Texts().value(0)));
        // Address 1 at all 15 settings, then commonest first: 9600 N and E, 19200 N and E,
        // 4800 N whole, then 4800 E to 17.
        QCOMPARE(probes.size(), std::size_t{15 + 5 * 246 + 16});
        const char order[][2] = {{'N', 0}, {'E', 0}, {'N', 1}, {'E', 1}, {'N', 2}};
        const int bauds[] = {9600, 19200, 4800};
        for (int line = 0; line < 5; ++line) {
            const Probe& one = probes[static_cast<std::size_t>(line)];
            QCOMPARE(one.address, 1);
            QCOMPARE(one.parity, order[line][0]);
            QCOMPARE(one.baud, bauds[static_cast<int>(order[line][1])]);
            const Probe& first = probes[static_cast<std::size_t>(15 + line * 246)];
            QCOMPARE(first.address, 2);
            QCOMPARE(first.parity, order[line][0]);
            QCOMPARE(first.baud, bauds[static_cast<int>(order[line][1])]);
        }
        QCOMPARE(probes.back().address, 17);
        QCOMPARE(probes.back().baud, 4800);
        QCOMPARE(probes.back().parity, 'E');
        // This computer's side only; the period chosen at start-up stays.
        QCOMPARE(int{bench.window.m_bySlaveAddr}, 17);
        QCOMPARE(bench.window.GetDlgItemText(IDC_SLAVE_ADDR), QStringLiteral("17"));
        QCOMPARE(bench.window.m_nBaudRate, 4800);
        QCOMPARE(bench.window.m_nParity, 2);
        QCOMPARE(bench.window.m_nPollInterval, interval);
        QVERIFY(bench.backend.Settings() == (LineSettings{4800, 'E', 8, 1}));
        QVERIFY(bench.window.GetDlgItemText(IDC_PORT_SUMMARY).contains(QStringLiteral("4800")));
        // Yes acts as 运行: polling runs, the scan that ran before does not.
        QVERIFY(bench.window.IsTimerActive(1));
        QVERIFY(!bench.window.IsTimerActive(2));
        QCOMPARE(bench.window.m_bRunning, 1);
        bench.window.OnTimer(1);
        QCOMPARE(bench.window.LastPollVerdict().reason, FailureReason::None);
    }

    void nothingFoundOrCancelledLeavesTheLineAsItWas_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("no meter anywhere") << false;
        QTest::newRow("cancelled") << true;
    }

    void nothingFoundOrCancelledLeavesTheLineAsItWas() {
        QFETCH(bool, cancel);
        CommandBench bench(19200, 2, 3);
        UseMeter(bench.backend, nullptr);
        const QString summary = bench.window.GetDlgItemText(IDC_PORT_SUMMARY);
        const int opens = bench.backend.OpenCount();
        bool progress = false;
        bench.script.Then(Progress(cancel, &progress));
        if (!cancel) {
            bench.script.AnswerBox();
        }
        bench.Run(&CMeterMonitorDlg::OnFindMeter);
        QVERIFY(bench.script.Done());
        QVERIFY(progress);
        if (cancel) {
            QVERIFY(bench.script.Texts().isEmpty());
            QVERIFY(bench.backend.Sent().size() < std::size_t{15 * 247});
        } else {
            QCOMPARE(bench.backend.Sent().size(), std::size_t{15 * 247});
            QCOMPARE(bench.script.Texts().size(), 1);
            QVERIFY(bench.script.Texts()[0].contains(QStringLiteral("15")));
        }
        QCOMPARE(bench.window.CurrentPort(), (PortChoice{3, "", 19200, 2}));
        QVERIFY(bench.backend.Settings() == (LineSettings{19200, 'E', 8, 1}));
        QCOMPARE(bench.backend.OpenCount(), opens + 1);
        QCOMPARE(bench.window.GetDlgItemText(IDC_PORT_SUMMARY), summary);
        // Polling was off and the scan ran: so they are again.
        QVERIFY(!bench.window.IsTimerActive(1));
        QVERIFY(bench.window.IsTimerActive(2));
        QCOMPARE(bench.window.TimerInterval(2), kBenchScanInterval);
    }
};

MM_QTEST_MAIN(ConfigFindMeterTest, Language::Chinese)
#include "config_find_meter_test.moc"
