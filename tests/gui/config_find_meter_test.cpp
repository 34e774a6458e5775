// SPDX-License-Identifier: GPL-3.0-or-later
// 寻找仪表: its dialog (what is known, the addresses, the wait, remembered), the search over
// the line settings and addresses it asked for, what the window takes when a meter answers,
// the line as it was when none does or the search is cancelled, and the search through a
// gateway, which tries addresses only.

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <set>

#include "config/FindMeterDlg.h"
#include "res/Texts.h"
#include "tests/support/CommandBench.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/MeterLine.h"
#include "tests/support/QtTestMain.h"
#include "ui/Language.h"
#include "ui/SettingsStore.h"

namespace {

// What the dialog is told; `seen` gets what it showed before it was answered.
struct FindAnswer {
    int baud = 0;
    int parity = -1;
    int from = 1;
    int to = 247;
    int waitMs = 100;
    bool cancel = false;
};

struct DialogSeen {
    bool shown = false;
    bool baudEnabled = true;
    bool gatewayNote = false;
    bool startIsDefault = false;
    FindChoices preset;
    QString plan;
};

ModalScript::Step AnswerFind(FindAnswer answer, DialogSeen* seen = nullptr) {
    return [answer, seen](QWidget* modal) {
        auto* dialog = qobject_cast<FindMeterDlg*>(modal);
        if (dialog == nullptr) {
            if (auto* other = qobject_cast<QDialog*>(modal)) {
                other->reject();
            }
            return;
        }
        auto* baud = dialog->findChild<QComboBox*>(QStringLiteral("findBaud"));
        auto* parity = dialog->findChild<QComboBox*>(QStringLiteral("findParity"));
        if (seen != nullptr) {
            seen->shown = true;
            seen->preset = dialog->Choices();
            seen->baudEnabled = baud->isEnabled() && parity->isEnabled();
            seen->gatewayNote = dialog->findChild<QLabel*>(QStringLiteral("findGatewayNote"));
            seen->startIsDefault =
                dialog->findChild<QPushButton*>(QStringLiteral("findStart"))->isDefault();
        }
        if (baud->isEnabled()) {
            baud->setCurrentIndex(baud->findData(answer.baud));
            parity->setCurrentIndex(parity->findData(answer.parity));
        }
        dialog->findChild<QSpinBox*>(QStringLiteral("findFrom"))->setValue(answer.from);
        dialog->findChild<QSpinBox*>(QStringLiteral("findTo"))->setValue(answer.to);
        dialog->findChild<QSpinBox*>(QStringLiteral("findWait"))->setValue(answer.waitMs);
        if (seen != nullptr) {
            seen->plan = dialog->findChild<QLabel*>(QStringLiteral("findPlan"))->text();
        }
        QMetaObject::invokeMethod(dialog, answer.cancel ? &QDialog::reject : &QDialog::accept,
                                  Qt::QueuedConnection);
    };
}

// A whole search answered by the kind of window it opens: the dialog as told, the progress
// left to run (or cancelled), the box after it read and answered `button`. By kind, not by
// order: a short search on the virtual clock may be over before the progress is looked at.
struct FindSession {
    FindAnswer answer;
    QMessageBox::StandardButton button = QMessageBox::No;
    bool cancelProgress = false;
    DialogSeen dialog;
    bool progressSeen = false;
    QStringList boxTexts;
    bool yesDefault = false;

    void Script(ModalScript& script) {
        for (int window = 0; window < 3; ++window) {
            script.Then(Step());
        }
    }
    QString BoxText() const { return boxTexts.value(0); }

    ModalScript::Step Step() {
        return [this](QWidget* modal) {
            if (qobject_cast<FindMeterDlg*>(modal) != nullptr) {
                AnswerFind(answer, &dialog)(modal);
            } else if (auto* progress = qobject_cast<QProgressDialog*>(modal)) {
                progressSeen = true;
                if (cancelProgress) {
                    progress->cancel();
                }
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                boxTexts << box->text();
                yesDefault = box->defaultButton() == box->button(QMessageBox::Yes);
                QAbstractButton* press = box->button(button);
                (press != nullptr ? press : box->button(QMessageBox::Ok))->click();
            } else if (auto* other = qobject_cast<QDialog*>(modal)) {
                other->reject();
            }
        };
    }
};

// What the progress says at each probe, read as the probe goes out.
// Where the probes of the search went: the address of each, at the line it was sent at.
struct Probe {
    int address;
    int baud;
    char parity;
};

// Records every probe, then lets `answer` reply.
struct ProbeLog {
    std::vector<Probe> probes;
    QStringList labels;  // what the progress said as each probe went out
    QWidget* window = nullptr;
    void Attach(FakeSerialBackend& backend, FakeSerialBackend::Responder answer) {
        backend.SetResponder([this, answer = std::move(answer)](
                                 const std::vector<std::uint8_t>& frame, const LineSettings& host) {
            probes.push_back({frame.at(0), host.baud, host.parity});
            if (window != nullptr) {
                if (auto* progress =
                        window->findChild<QProgressDialog*>(QStringLiteral("findMeterProgress"))) {
                    labels << progress->labelText();
                }
            }
            return answer ? answer(frame, host) : std::vector<FakeSerialBackend::Arrival>{};
        });
    }
};

// A gateway's exception reply to a probe of `address`.
std::vector<FakeSerialBackend::Arrival> GatewayException(int address, std::uint8_t code) {
    return {{30, WithCrc({static_cast<std::uint8_t>(address), 0x83, code})}};
}

const char kGateway[] = "tcp://127.0.0.1:1502";

}  // namespace

class ConfigFindMeterTest : public QObject {
    Q_OBJECT
private slots:
    void findsAMeterAtAnotherLineAndStartsPolling() {
        // 4800 baud, even parity, address 17, with nothing known: every setting is tried.
        CommandBench bench(9600, 0, 3);
        bench.meter.SetIdentity(MeterIdentity{17, 4800, 2});
        const int interval = bench.window.m_nPollInterval;
        ProbeLog log;
        log.Attach(bench.backend, MeterResponder(bench.meter));
        FindSession session;
        session.button = QMessageBox::Yes;
        session.Script(bench.script);
        bench.Run(&CMeterMonitorDlg::OnFindMeter);
        const DialogSeen& dialog = session.dialog;
        const QString found = session.BoxText();
        QVERIFY(dialog.shown);
        QCOMPARE(session.boxTexts.size(), 1);
        QVERIFY(dialog.startIsDefault);
        QVERIFY(dialog.baudEnabled);
        QVERIFY(!dialog.gatewayNote);
        QVERIFY2(dialog.plan.contains(QStringLiteral("15 种通讯设置 × 247 个地址")),
                 qPrintable(dialog.plan));
        QVERIFY2(found.contains(QStringLiteral("17")) && found.contains(QStringLiteral("4800")) &&
                     found.contains(QStringLiteral("本机串口已改为")),
                 qPrintable(found));
        QVERIFY(session.yesDefault);
        // The probes follow the search's plan to the meter's place, and end there.
        const SweepPlan plan(std::vector<LineSetting>(LineSettingsCommonestFirst().begin(),
                                                      LineSettingsCommonestFirst().end()),
                             1, 247, 100);
        // Address 1 at all 15 settings, then commonest first: 9600 N and E, 19200 N and E,
        // 4800 N whole, then 4800 E to 17.
        QCOMPARE(log.probes.size(), std::size_t{15 + 5 * 246 + 16});
        for (std::size_t i = 0; i < log.probes.size(); ++i) {
            const SweepPlan::Probe planned = plan.At(i);
            const LineSetting& line = plan.Lines()[planned.line];
            QCOMPARE(log.probes[i].address, planned.address);
            QCOMPARE(log.probes[i].baud, line.baud);
            QCOMPARE(log.probes[i].parity, "NOE"[line.parity]);
        }
        QCOMPARE(log.probes.back().address, 17);
        QCOMPARE(log.probes.back().baud, 4800);
        QCOMPARE(log.probes.back().parity, 'E');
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

    // Rows: the line in force, what the dialog is told, the meter's place; the probes it
    // takes (all at the one line setting asked for) and whether the line had to move.
    void whatIsKnownNarrowsTheSearch_data() {
        QTest::addColumn<int>("hostBaud");
        QTest::addColumn<int>("hostParity");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("meterAddress");
        QTest::addColumn<int>("probes");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("told");
        QTest::newRow("known line, every address")
            << 9600 << 0 << 1 << 247 << 17 << 17 << true << QStringLiteral("本机串口已改为");
        QTest::newRow("known line, a range from 10")
            << 9600 << 0 << 10 << 30 << 17 << 8 << true << QStringLiteral("本机串口已改为");
        QTest::newRow("the line in force: nothing moves")
            << 4800 << 2 << 1 << 247 << 17 << 17 << true
            << QStringLiteral("（4800 波特，偶校验）。\n\n现在");
        QTest::newRow("the meter outside the range")
            << 9600 << 0 << 1 << 16 << 17 << 16 << false << QStringLiteral("地址 1 至 16");
    }

    void whatIsKnownNarrowsTheSearch() {
        QFETCH(int, hostBaud);
        QFETCH(int, hostParity);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, meterAddress);
        QFETCH(int, probes);
        QFETCH(bool, found);
        QFETCH(QString, told);
        CommandBench bench(hostBaud, hostParity, 3);
        bench.meter.SetIdentity(MeterIdentity{static_cast<std::uint8_t>(meterAddress), 4800, 2});
        ProbeLog log;
        log.Attach(bench.backend, MeterResponder(bench.meter));
        FindSession session;
        session.answer = {.baud = 4800, .parity = 2, .from = from, .to = to};
        session.Script(bench.script);
        bench.Run(&CMeterMonitorDlg::OnFindMeter);
        QCOMPARE(session.boxTexts.size(), 1);
        const QString text = session.BoxText();
        QVERIFY2(text.contains(told), qPrintable(text));
        QCOMPARE(int(log.probes.size()), probes);
        for (const Probe& probe : log.probes) {
            QCOMPARE(probe.baud, 4800);
            QCOMPARE(probe.parity, 'E');
            QVERIFY(probe.address >= from && probe.address <= to);
        }
        QCOMPARE(log.probes.front().address, from);
        if (found) {
            QCOMPARE(int{bench.window.m_bySlaveAddr}, meterAddress);
            QVERIFY(session.yesDefault);
            // 否: polling stays as it was (off), and the scan is not taken up again.
            QVERIFY(!bench.window.IsTimerActive(1));
        } else {
            QCOMPARE(bench.window.m_nBaudRate, hostBaud);
            QVERIFY(bench.window.IsTimerActive(2));
        }
        // What was asked is asked again next time.
        const StoredFindChoices kept = bench.window.Views().Settings().FindChoices();
        QCOMPARE(kept.baud, 4800);
        QCOMPARE(kept.parity, 2);
        QCOMPARE(kept.from, from);
        QCOMPARE(kept.to, to);
    }

    void theChoicesAreRemembered() {
        CommandBench bench;
        UseMeter(bench.backend, nullptr);
        FindSession first;
        first.answer = {.baud = 19200, .parity = 1, .from = 3, .to = 12, .waitMs = 60};
        first.Script(bench.script);
        bench.Run(&CMeterMonitorDlg::OnFindMeter);
        QCOMPARE(first.boxTexts.size(), 1);
        ModalScript next;
        DialogSeen again;
        next.Then(AnswerFind({.cancel = true}, &again));
        next.Start();
        bench.window.OnFindMeter();
        QVERIFY(next.Done());
        QVERIFY(again.shown);
        QCOMPARE(again.preset, (FindChoices{19200, 1, 3, 12, 60}));
        // 10 addresses at one setting, and the cancelled dialog sent nothing.
        QCOMPARE(bench.backend.Sent().size(), std::size_t{10});
        QVERIFY(bench.window.IsTimerActive(2));
    }

    // The wait asked for is each silent probe's, on top of the request's own time on the
    // wire, and the progress tells the time the plan has left.
    void theWaitAndTheTimeLeft_data() {
        QTest::addColumn<int>("waitMs");
        QTest::newRow("40 ms") << 40;
        QTest::newRow("300 ms") << 300;
    }

    void theWaitAndTheTimeLeft() {
        QFETCH(int, waitMs);
        CommandBench bench;
        ProbeLog log;
        log.window = &bench.window;
        log.Attach(bench.backend, nullptr);
        FindSession session;
        session.answer = {.baud = 9600, .parity = 0, .from = 1, .to = 10, .waitMs = waitMs};
        session.Script(bench.script);
        const std::uint32_t start = bench.clock.GetTickCount();
        bench.Run(&CMeterMonitorDlg::OnFindMeter);
        const std::uint32_t took = bench.clock.GetTickCount() - start;
        QCOMPARE(session.boxTexts.size(), 1);
        QCOMPARE(log.labels.size(), 10);
        // As each probe goes out, the time the probes from there on take: each the request's
        // 10 ms on the wire and the wait.
        for (int address = 1; address <= 10; ++address) {
            const QString& label = log.labels[address - 1];
            const int probesLeft = 10 - address + 1;
            const QString expected = QStringLiteral("9600 波特，无校验，地址 %1\n还需约 %2 秒")
                                         .arg(address)
                                         .arg((probesLeft * (waitMs + 10) + 999) / 1000);
            QVERIFY2(label.endsWith(expected), qPrintable(label));
        }
        QCOMPARE(bench.backend.Sent().size(), std::size_t{10});
        // 8 request bytes at 9600 take 9.2 ms; the reopening after the search adds nothing.
        QVERIFY2(took >= std::uint32_t(10 * (waitMs + 9)), qPrintable(QString::number(took)));
        QVERIFY2(took <= std::uint32_t(10 * (waitMs + 9 + 2)), qPrintable(QString::number(took)));
    }

    // A reply that has begun within a short wait is waited for to the normal one; a meter
    // slower than the wait is missed, as the tip says.
    void aBegunReplyIsWaitedFor_data() {
        QTest::addColumn<int>("firstBytesMs");
        QTest::addColumn<bool>("found");
        QTest::newRow("begun inside the wait") << 20 << true;
        QTest::newRow("begun after it") << 45 << false;
    }

    void aBegunReplyIsWaitedFor() {
        QFETCH(int, firstBytesMs);
        QFETCH(bool, found);
        CommandBench bench;
        bench.meter.SetIdentity(MeterIdentity{8, 9600, 0});
        ProbeLog log;
        // The reply cut in two: its first bytes after the request (9 ms) and firstBytesMs,
        // the rest 40 ms later, as a slow adapter hands it over.
        log.Attach(bench.backend,
                   [&, meter = MeterResponder(bench.meter)](const std::vector<std::uint8_t>& frame,
                                                            const LineSettings& host) {
                       std::vector<std::uint8_t> bytes;
                       for (const auto& arrival : meter(frame, host)) {
                           bytes.insert(bytes.end(), arrival.bytes.begin(), arrival.bytes.end());
                       }
                       if (bytes.empty()) {
                           return std::vector<FakeSerialBackend::Arrival>{};
                       }
                       const auto at = static_cast<std::uint32_t>(9 + firstBytesMs);
                       return std::vector<FakeSerialBackend::Arrival>{
                           {at, {bytes.begin(), bytes.begin() + 3}},
                           {at + 40, {bytes.begin() + 3, bytes.end()}}};
                   });
        FindSession session;
        session.answer = {.baud = 9600, .parity = 0, .from = 1, .to = 10, .waitMs = 30};
        session.Script(bench.script);
        bench.Run(&CMeterMonitorDlg::OnFindMeter);
        QCOMPARE(session.boxTexts.size(), 1);
        QCOMPARE(int(log.probes.size()), found ? 8 : 10);
        if (found) {
            QCOMPARE(int{bench.window.m_bySlaveAddr}, 8);
        }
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
        FindSession session;
        session.cancelProgress = cancel;
        session.Script(bench.script);
        bench.Run(&CMeterMonitorDlg::OnFindMeter);
        // 15 x 247 probes: the progress is there long enough to be seen.
        QVERIFY(session.progressSeen);
        if (cancel) {
            QVERIFY(session.boxTexts.isEmpty());
            QVERIFY(bench.backend.Sent().size() < std::size_t{15 * 247});
        } else {
            QCOMPARE(bench.backend.Sent().size(), std::size_t{15 * 247});
            QCOMPARE(session.boxTexts.size(), 1);
            QVERIFY(session.BoxText().contains(QStringLiteral("15")));
            QVERIFY(session.BoxText().contains(QStringLiteral("地址 1 至 247")));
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

    void cancellingTheDialogSendsNothing() {
        CommandBench bench;
        UseMeter(bench.backend, nullptr);
        bench.script.Then(AnswerFind({.cancel = true}));
        bench.Run(&CMeterMonitorDlg::OnFindMeter);
        QVERIFY(bench.script.Done());
        QVERIFY(bench.backend.Sent().empty());
        QVERIFY(bench.window.IsTimerActive(2));
        QCOMPARE(bench.window.TimerInterval(2), kBenchScanInterval);
    }

    // The dialog reads whole in either language: every text of it translated, and a picture
    // of each into $METERMONITOR_ARTIFACTS when that is set.
    void theDialogInBothLanguages_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("network");
        QTest::newRow("chinese, serial") << false << false;
        QTest::newRow("chinese, gateway") << false << true;
        QTest::newRow("english, serial") << true << false;
        QTest::newRow("english, gateway") << true << true;
    }

    void theDialogInBothLanguages() {
        QFETCH(bool, english);
        QFETCH(bool, network);
        QVERIFY(UseLanguage(english ? Language::English : Language::Chinese));
        FindMeterDlg dialog(FindChoices{}, network, LineSetting{9600, 2}, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QStringList texts{dialog.windowTitle()};
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            texts << label->text();
        }
        for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
            texts << button->text();
        }
        for (const QComboBox* box : dialog.findChildren<QComboBox*>()) {
            for (int i = 0; i < box->count(); ++i) {
                texts << box->itemText(i);
            }
        }
        const QString all = texts.join(QLatin1Char('|'));
        static const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
        QCOMPARE(all.contains(han), !english);
        const QString plan = dialog.findChild<QLabel*>(QStringLiteral("findPlan"))->text();
        if (english) {
            QVERIFY2(plan.contains(network ? QStringLiteral("(gateway) 247 addresses")
                                           : QStringLiteral("15 line settings × 247 addresses")),
                     qPrintable(plan));
        }
        const QByteArray dir = qgetenv("METERMONITOR_ARTIFACTS");
        if (!dir.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(dir));
            dialog.grab().save(
                QDir(QString::fromLocal8Bit(dir))
                    .filePath(QStringLiteral("find-meter-%1-%2.png")
                                  .arg(english ? "en" : "zh", network ? "gateway" : "serial")));
        }
        QVERIFY(UseLanguage(Language::Chinese));
    }

    // Through a gateway: each address's answer is the gateway's. Rows: the exception it gives
    // each address (0: the meter replies), the probes made, the words after.
    void throughAGateway_data() {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("probes");
        QTest::addColumn<QString>("told");
        QTest::newRow("a meter at 7, nobody before it (11)")
            << QList<int>{11, 11, 11, 11, 11, 11, 0, 11, 11, 11} << 7
            << QStringLiteral("在地址 7 找到仪表（网关）。");
        QTest::newRow("nobody anywhere (11)")
            << QList<int>{11, 11, 11, 11, 11, 11, 11, 11, 11, 11} << 10
            << QStringLiteral("（网关）地址 1 至 10 都没有仪表应答");
        QTest::newRow("no path: the first three give 10")
            << QList<int>{10, 10, 10, 10, 10, 10, 10, 10, 0, 10} << 3
            << QStringLiteral("前 3 个地址都得到网关的异常 10");
        QTest::newRow("10 further on ends nothing")
            << QList<int>{11, 10, 10, 10, 10, 0, 10, 10, 10, 10} << 6
            << QStringLiteral("在地址 6 找到仪表（网关）。");
    }

    void throughAGateway() {
        QFETCH(QList<int>, answers);
        QFETCH(int, probes);
        QFETCH(QString, told);
        CommandBench bench;
        bench.window.TakePort(PortChoice{0, kGateway, 4800, 2});
        QVERIFY(bench.window.ReopenTakenPort());
        bench.backend.ClearSent();
        ProbeLog log;
        log.Attach(bench.backend,
                   [&, meter = MeterResponder(bench.meter)](const std::vector<std::uint8_t>& frame,
                                                            const LineSettings& host) {
                       const int address = frame.at(0);
                       const int code = answers.value(address - 1, 11);
                       if (code == 0) {
                           bench.meter.SetIdentity(
                               MeterIdentity{static_cast<std::uint8_t>(address), host.baud, 2});
                           return meter(frame, host);
                       }
                       return GatewayException(address, static_cast<std::uint8_t>(code));
                   });
        const int opens = bench.backend.OpenCount();
        log.window = &bench.window;
        FindSession session;
        // The baud rate and parity asked for are not the gateway's to change: ignored.
        session.answer = {.baud = 9600, .parity = 0, .from = 1, .to = 10, .waitMs = 1500};
        session.Script(bench.script);
        bench.Run(&CMeterMonitorDlg::OnFindMeter);
        const bool found = told.contains(QStringLiteral("找到"));
        const DialogSeen& dialog = session.dialog;
        const QString text = session.BoxText();
        QVERIFY(dialog.shown);
        QCOMPARE(session.boxTexts.size(), 1);
        QVERIFY(dialog.gatewayNote);
        QVERIFY(!dialog.baudEnabled);
        QCOMPARE(dialog.preset.waitMs, std::uint32_t{1500});
        QVERIFY2(dialog.plan.contains(QStringLiteral("（网关）10 个地址")),
                 qPrintable(dialog.plan));
        QCOMPARE(log.labels.size(), probes);
        QVERIFY2(
            log.labels.value(0).startsWith(QStringLiteral("正在寻找仪表（网关）：地址 1\n还需约 ")),
            qPrintable(log.labels.value(0)));
        QVERIFY2(text.contains(told), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("本机串口")));
        // Addresses only, at the gateway's line, never moved and never reopened.
        QCOMPARE(int(log.probes.size()), probes);
        for (std::size_t i = 0; i < log.probes.size(); ++i) {
            QCOMPARE(log.probes[i].address, int(i) + 1);
            QCOMPARE(log.probes[i].baud, 4800);
            QCOMPARE(log.probes[i].parity, 'E');
        }
        QCOMPARE(bench.backend.OpenCount(), opens);
        QCOMPARE(bench.window.m_nBaudRate, 4800);
        QCOMPARE(bench.window.m_nParity, 2);
        if (found) {
            QCOMPARE(int{bench.window.m_bySlaveAddr}, probes);
            QVERIFY(session.yesDefault);
        }
        // The gateway's wait is remembered apart from a serial line's, the line settings not
        // at all.
        const StoredFindChoices kept = bench.window.Views().Settings().FindChoices();
        QCOMPARE(kept.gatewayWaitMs, 1500);
        QCOMPARE(kept.to, 10);
    }
};

MM_QTEST_MAIN(ConfigFindMeterTest, Language::Chinese)
#include "config_find_meter_test.moc"
