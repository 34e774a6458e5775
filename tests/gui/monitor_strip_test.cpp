// SPDX-License-Identifier: GPL-3.0-or-later
// The status strip's own counts and what it says around the scan, on the fake line and the
// virtual clock: polls, failed polls and their share apart from the scan's probes, a failed
// opening, the reset, the meter found, a pass without an answer, a late reply, address 0.

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "monitor/MonitorViews.h"
#include "monitor/status/LinkStatusStrip.h"
#include "res/Texts.h"
#include "tests/support/MonitorBench.h"
#include "tests/support/QtTestMain.h"
#include "ui/Language.h"
#include "words/ReasonWords.h"

namespace {

QString StripText(CMeterMonitorDlg& w, const char* name) {
    return w.Views().Strip()->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

bool ProbesShown(CMeterMonitorDlg& w) {
    return !w.Views().Strip()->findChild<QLabel*>(QStringLiteral("statusProbes"))->isHidden();
}

QStringList Counts(CMeterMonitorDlg& w) {
    return {StripText(w, "statusTicks"), StripText(w, "statusFailed"), StripText(w, "statusShare")};
}

QStringList Labels(const MonitorBench& bench) {
    return {bench.Text(IDC_TICKS), bench.Text(IDC_FAILED), bench.Text(IDC_FAILED_PCT)};
}

QStringList CountTexts(int polls, int failed, const char* share) {
    return {QStringLiteral("轮询次数：%1").arg(polls), QStringLiteral("失败：%1").arg(failed),
            QStringLiteral("失败率：%1%").arg(QString::fromLatin1(share))};
}

// Polling as Run leaves it, with a period the test never reaches: the ticks are the test's.
void StartPolling(MonitorBench& bench) {
    bench.window.OnRunStop();
    bench.window.SetTimer(1, 3'600'000);
}

void Tick(CMeterMonitorDlg& w, int id = 1) {
    w.OnTimer(static_cast<unsigned>(id));
    QCoreApplication::processEvents();
}

}  // namespace

class StripTest : public QObject {
    Q_OBJECT
private slots:
    void countsThroughAFailedOpenAScanAndAReset();
    void aPassWithoutAnAnswerNamesThisComputersPort();
    void lateReplyAndBroadcastAddress_data();
    void lateReplyAndBroadcastAddress();
    void silentPollsNameTheLineAndTheSearch_data();
    void silentPollsNameTheLineAndTheSearch();
};

void StripTest::countsThroughAFailedOpenAScanAndAReset() {
    MonitorBench bench(9600, 0, 1, 3);
    CMeterMonitorDlg& w = bench.window;
    // The port cannot be opened: the labels keep their placeholder, the strip its counts.
    // Tried again by the two ticks below, in vain.
    bench.backend.FailNextOpen(PortErrorKind::NoDevice, 3);
    bench.script.AnswerBox();
    bench.script.Start();
    w.OnInitDialog();
    QCOMPARE(bench.script.Texts().size(), 1);
    QVERIFY(bench.script.Texts()[0].contains(QStringLiteral("仅更改本机串口")));
    QCOMPARE(bench.Text(IDC_TICKS), QStringLiteral("Static"));
    QCOMPARE(Counts(w), CountTexts(0, 0, "0.0"));
    QVERIFY(!ProbesShown(w));
    StartPolling(bench);
    Tick(w);
    Tick(w);
    QCOMPARE(Counts(w), CountTexts(2, 2, "100.0"));

    // The port back; a poll that works; then the scan, whose probes count on their own.
    std::optional<PortError> error;
    QVERIFY(w.ReopenPort(error));
    bench.SetAddressBox(QStringLiteral("3"));
    w.UpdateData(true);
    Tick(w);
    QCOMPARE(Counts(w), CountTexts(3, 2, "66.7"));
    w.OnScanAddress();
    QCOMPARE(StripText(w, "statusReason"), QString::fromUtf8(texts::kStripScanning));
    for (int probe = 1; probe <= 3; ++probe) {
        Tick(w, 2);
        QCOMPARE(StripText(w, "statusProbes"), QStringLiteral("已搜索 %1 个地址").arg(probe));
    }
    QVERIFY(!w.IsTimerActive(2));
    QCOMPARE(Counts(w), CountTexts(3, 2, "66.7"));
    QCOMPARE(StripText(w, "statusReason"), QStringLiteral("在地址 3 找到仪表"));
    // The hidden labels keep their own arithmetic: every tick counts in 1114, and 1115 and
    // 1116 change with the polls alone.
    QCOMPARE(Labels(bench), (QStringList{"6", "2", "66.6667"}));

    // Polling starts at the address found: the strip says so no longer.
    w.OnRunStop();
    w.OnRunStop();
    w.SetTimer(1, 3'600'000);
    QCOMPARE(StripText(w, "statusReason"), QString::fromUtf8(texts::kStripWaiting));
    Tick(w);
    QCOMPARE(Counts(w), CountTexts(4, 2, "50.0"));

    // Reset from the strip's context menu, and from 查看: the strip starts again, the labels
    // never do.
    QAction* reset = w.findChild<QAction*>(QStringLiteral("actionResetCounts"));
    QVERIFY(reset != nullptr);
    QVERIFY(w.Views().Strip()->actions().contains(reset));
    QCOMPARE(w.Views().Strip()->contextMenuPolicy(), Qt::ActionsContextMenu);
    QMenu* view = w.Views().MenuBar()->actions().at(0)->menu();
    QVERIFY(view->actions().contains(reset));
    reset->trigger();
    QCOMPARE(Counts(w), CountTexts(0, 0, "0.0"));
    QVERIFY(!ProbesShown(w));
    QCOMPARE(Labels(bench), (QStringList{"7", "2", "28.5714"}));
    UseMeter(bench.backend, nullptr);
    Tick(w);
    QCOMPARE(Counts(w), CountTexts(1, 1, "100.0"));
    QCOMPARE(Labels(bench), (QStringList{"8", "3", "37.5000"}));
}

void StripTest::aPassWithoutAnAnswerNamesThisComputersPort() {
    MonitorBench bench(19200, 2);
    CMeterMonitorDlg& w = bench.window;
    bench.Open(1);
    UseMeter(bench.backend, nullptr);
    w.OnScanAddress();
    for (int probe = 1; probe < 255; ++probe) {
        Tick(w, 2);
    }
    QCOMPARE(StripText(w, "statusReason"), QString::fromUtf8(texts::kStripScanning));
    Tick(w, 2);  // address 0 ends the pass
    const QString silent = QStringLiteral(
        "在 19200 bps、偶校验下没有地址应答：请检查接线和仪表电源；仪表若是其他波特率或校验位，"
        "请用“设置 → 寻找仪表”查找，或用“设置 → 仅更改本机串口”换用");
    QCOMPARE(StripText(w, "statusReason"), silent);
    QCOMPARE(StripText(w, "statusProbes"), QStringLiteral("已搜索 255 个地址"));
    // The scan goes on as ever, the message with it, until it is stopped.
    Tick(w, 2);
    QVERIFY(w.IsTimerActive(2));
    QCOMPARE(bench.Text(IDC_SLAVE_ADDR), QStringLiteral("1"));
    QCOMPARE(StripText(w, "statusReason"), silent);
    w.OnRunStop();
    QCOMPARE(StripText(w, "statusReason"), QString::fromUtf8(texts::kStripWaiting));
}

void StripTest::lateReplyAndBroadcastAddress_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("late");
    QTest::addColumn<QString>("reason");
    QTest::newRow("late reply") << 1 << true
                                << "仪表应答太慢（应答在 300 ms 的等待之后才到）："
                                   "meterctl diagnose 可测出仪表的应答延迟";
    QTest::newRow("address 0") << 0 << false
                               << "广播地址 0 无应答：0 是广播地址，仪表通常不应答；"
                                  "请输入仪表的地址，或点击“轮询地址”查找";
}

void StripTest::lateReplyAndBroadcastAddress() {
    QFETCH(int, address);
    QFETCH(bool, late);
    QFETCH(QString, reason);
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    bench.Open(address);
    StartPolling(bench);
    if (late) {
        // The settings reply comes after its wait, into the measurement read's collection;
        // the meter, still talking, does not hear the measurement request.
        UseMeter(bench.backend, nullptr);
        bench.backend.ScriptReply(ReadReply(1, SystemData({})), 350);
        bench.backend.ScriptReply({});
    }
    Tick(w);
    QCOMPARE(w.Views().Strip()->CurrentLamp(), Lamp::Bad);
    QCOMPARE(StripText(w, "statusReason"), reason);
    QCOMPARE(Counts(w), CountTexts(1, 1, "100.0"));
}

// A meter gone quiet for 5 polls: the strip names this computer's line as the window holds
// it and 寻找仪表, well before a pass of 轮询地址 would; a picture of the window then into
// $METERMONITOR_ARTIFACTS when that is set.
void StripTest::silentPollsNameTheLineAndTheSearch_data() {
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("advice");
    QTest::newRow("chinese") << false
                             << QStringLiteral(
                                    "连续 5 次轮询无应答（本机 19200 bps、偶校验）：请检查接线、"
                                    "子机地址和仪表电源；仪表若是其他地址、波特率或校验位，请用"
                                    "“设置 → 寻找仪表”查找");
    QTest::newRow("english") << true
                             << QStringLiteral(
                                    "5 polls in a row unanswered at 19200 bps, even parity: "
                                    "check the wiring, the address and the meter's power, or use "
                                    "\"Settings → Find the meter\"");
}

void StripTest::silentPollsNameTheLineAndTheSearch() {
    QFETCH(bool, english);
    QFETCH(QString, advice);
    // The window takes its texts when it is built.
    QVERIFY(UseLanguage(english ? Language::English : Language::Chinese));
    {
        MonitorBench bench(19200, 2);
        CMeterMonitorDlg& w = bench.window;
        bench.Open(1);
        StartPolling(bench);
        Tick(w);
        QCOMPARE(StripText(w, "statusReason"), Tr(texts::kStripHealthy));
        UseMeter(bench.backend, nullptr);
        for (int poll = 1; poll <= 4; ++poll) {
            Tick(w);
        }
        // Four are the line's own words still.
        QCOMPARE(StripText(w, "statusReason"),
                 QString::fromStdString(FailureText({FailureReason::NoReply}, TrText)));
        Tick(w);
        QCOMPARE(StripText(w, "statusReason"), advice);
        QCOMPARE(w.Views().Strip()->CurrentLamp(), Lamp::Bad);
        const QByteArray dir = qgetenv("METERMONITOR_ARTIFACTS");
        if (!dir.isEmpty()) {
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QDir().mkpath(QString::fromLocal8Bit(dir));
            w.grab().save(
                QDir(QString::fromLocal8Bit(dir))
                    .filePath(
                        QStringLiteral("strip-silent-polls-%1.png").arg(english ? "en" : "zh")));
        }
    }
    QVERIFY(UseLanguage(Language::Chinese));
}

MM_QTEST_MAIN(StripTest, Language::Chinese)
#include "monitor_strip_test.moc"
