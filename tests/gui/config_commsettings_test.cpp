// SPDX-License-Identifier: GPL-3.0-or-later
// The communication settings command: meter writes, what the host adopts, the reopening
// and the resumption of polling.

#include <QTest>

#include "app/CCommSettingsDlg.h"
#include "link/PortNames.h"
#include "link/SettingsText.h"
#include "res/Texts.h"
#include "tests/support/CommandBench.h"
#include "tests/support/QtTestMain.h"

namespace {

// Runs the main window's two port commands, the one that may also write to the meter and the one
// for this computer's port alone, with scripted dialogs and a scripted line. A test builds a
// CommandBench, queues the answers to the dialog and the message boxes in the order they will
// appear, and then runs the command. Queueing comes first because the command does not return
// before its dialogs are closed. Afterwards the test compares the frames sent, the host's
// settings, the number of openings, the summary text and the timers.
QString Summary(int port, int baud, const char* parityLine) {
    return QStringLiteral("串行口: %1 \r\n\r\n波特率: %2 \r\n\r\n").arg(port).arg(baud) +
           QString::fromUtf8(parityLine);
}

}  // namespace

// A bench built without arguments stands at port 1, 9600 baud and parity 0 (none), with a meter
// model on the line. Parity 1 is odd and 2 is even. Timer 1 drives the polls.
class ConfigCommSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void dialogOpensWithCurrentValues() {
        CommandBench bench(19200, 2, 3);
        bool baud = false;
        bool parity = false;
        QString port;
        bench.script.Then(Answer(
            {.closeWith = IDCANCEL, .inspect = [&](CDialogBase& d) {
                 // A failing QVERIFY leaves only this lambda, not the test. The findings therefore
                 // go to variables outside it, which start as false or empty and are checked after
                 // the dialog has closed.
                 auto* dlg = qobject_cast<CCommSettingsDlg*>(&d);
                 QVERIFY(dlg != nullptr);
                 baud = qobject_cast<QAbstractButton*>(d.GetDlgItem(IDC_BAUD_19200))->isChecked();
                 parity =
                     qobject_cast<QAbstractButton*>(d.GetDlgItem(IDC_PARITY_EVEN))->isChecked();
                 port = d.GetDlgItemText(IDC_COMM_PORT);
             }}));
        bench.Run(&CMeterMonitorDlg::OnCommSettings);
        QVERIFY(bench.script.Done());
        QVERIFY(baud);
        QVERIFY(parity);
        QCOMPARE(port.trimmed(), QStringLiteral("3"));
    }

    void cancelTouchesNothingButFlushesAndResumes() {
        CommandBench bench;
        // The bench has opened the port already, so openings are counted from here.
        const int opens = bench.backend.OpenCount();
        bench.SetStaleInput();
        bench.script.Then(
            Answer({.clicks = {IDC_BAUD_1200, IDC_PARITY_ODD}, .closeWith = IDCANCEL}));
        bench.Run(&CMeterMonitorDlg::OnCommSettings);
        QVERIFY(bench.script.Done());
        QVERIFY(SentHex(bench.backend).isEmpty());
        QCOMPARE(bench.backend.OpenCount(), opens);
        QCOMPARE(bench.window.m_nBaudRate, 9600);
        QCOMPARE(bench.window.m_nParity, 0);
        // The waiting bytes are gone although nothing was sent, so a late reply cannot be taken
        // for the answer to the next poll.
        QCOMPARE(bench.backend.BytesWaiting(), std::size_t{0});
        bench.VerifyPollingResumed();
    }

    void okWithoutChangeReopensAndRewritesSummary() {
        CommandBench bench;
        const int opens = bench.backend.OpenCount();
        // The settings stay the same, so the right text would be there without any rewriting. The
        // marker makes the rewriting visible.
        bench.window.SetDlgItemText(IDC_PORT_SUMMARY, QStringLiteral("stale"));
        bench.script.Then(Answer({}));
        bench.Run(&CMeterMonitorDlg::OnCommSettings);
        QVERIFY(bench.script.Done());
        QVERIFY(bench.script.Texts().isEmpty());
        QVERIFY(SentHex(bench.backend).isEmpty());
        QCOMPARE(bench.backend.OpenCount(), opens + 1);
        // No parity goes with two stop bits; odd and even go with one.
        QVERIFY(bench.backend.Settings() == (LineSettings{9600, 'N', 8, 2}));
        QCOMPARE(bench.window.GetDlgItemText(IDC_PORT_SUMMARY),
                 Summary(1, 9600, texts::kParityNone));
        bench.VerifyPollingResumed();
    }

    // Rows: what the meter answers to the baud write and to the parity write, and what
    // the host ends up with.
    void writes_data() {
        QTest::addColumn<int>("baudRadio");
        QTest::addColumn<int>("parityRadio");
        QTest::addColumn<QStringList>("replies");  // one per write; "" = silence
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("parity");

        const QString baud19200 = WorkedHex("baud 19200");
        const QString odd = WorkedHex("parity odd");
        const QString ok = QString::fromUtf8(texts::kBaudOk);
        const QString failed = QString::fromUtf8(texts::kBaudFailed);
        const QString parityOk = QString::fromUtf8(texts::kParityOk);
        const QString parityFailed = QString::fromUtf8(texts::kParityFailedHostOdd);

        // The meter confirms a write by sending it back, so reply and frame are the same bytes.
        QTest::newRow("baud confirmed")
            << IDC_BAUD_19200 << IDC_PARITY_NONE << QStringList{baud19200} << QStringList{baud19200}
            << QStringList{ok} << 19200 << 0;
        // Without a confirmation the meter is taken to be at its old rate, and the host stays
        // there to keep in touch with it. The parity rows below differ: there the host changes in
        // either case.
        QTest::newRow("baud unanswered: old rate kept")
            << IDC_BAUD_19200 << IDC_PARITY_NONE << QStringList{QString()} << QStringList{baud19200}
            << QStringList{failed} << 9600 << 0;
        QTest::newRow("parity confirmed") << IDC_BAUD_9600 << IDC_PARITY_ODD << QStringList{odd}
                                          << QStringList{odd} << QStringList{parityOk} << 9600 << 1;
        QTest::newRow("parity unanswered: chosen parity adopted all the same")
            << IDC_BAUD_9600 << IDC_PARITY_ODD << QStringList{QString()} << QStringList{odd}
            << QStringList{parityFailed} << 9600 << 1;
        // The meter moves to 19200 after confirming, so the parity write sent at 9600 is
        // not heard.
        QTest::newRow("both changed, meter already moved")
            << IDC_BAUD_19200 << IDC_PARITY_ODD << QStringList{baud19200, QString()}
            << QStringList{baud19200, odd} << QStringList{ok, parityFailed} << 19200 << 1;
        QTest::newRow("both unanswered: baud fails, parity still written")
            << IDC_BAUD_19200 << IDC_PARITY_ODD << QStringList{QString(), QString()}
            << QStringList{baud19200, odd} << QStringList{failed, parityFailed} << 9600 << 1;
    }

    void writes() {
        QFETCH(int, baudRadio);
        QFETCH(int, parityRadio);
        QFETCH(QStringList, replies);
        QFETCH(QStringList, frames);
        QFETCH(QStringList, messages);
        QFETCH(int, baud);
        QFETCH(int, parity);

        CommandBench bench;
        // Takes the meter model off the line, so that the replies queued below are the only
        // answers.
        UseMeter(bench.backend, nullptr);
        for (const QString& reply : replies) {
            // Replies are used up in the order of the writes: baud first, then parity. An empty
            // string becomes an empty reply, so that the second entry still belongs to the second
            // write.
            bench.backend.ScriptReply(ParseHex(reply.toStdString()));
        }
        bench.script.Then(Answer({.clicks = {baudRadio, parityRadio}}));
        // One box per expected message, queued after the dialog because the writes begin once it
        // is closed.
        for (int i = 0; i < messages.size(); ++i) {
            bench.script.AnswerBox();
        }
        bench.Run(&CMeterMonitorDlg::OnCommSettings);

        QVERIFY(bench.script.Done());
        QCOMPARE(SentHex(bench.backend), frames);
        QCOMPARE(bench.script.Texts(), messages);
        QCOMPARE(bench.window.m_nBaudRate, baud);
        QCOMPARE(bench.window.m_nParity, parity);
        // The port is to be open with the settings belonging to the final rate and parity, also
        // where a write went unanswered.
        const std::optional<LineSettings> expected = ParseSettingsText(SettingsText(baud, parity));
        QVERIFY(bench.backend.IsOpen());
        QVERIFY(bench.backend.Settings() == *expected);
        // The rows end with parity 0 or 1, so two texts are enough.
        const char* parityLine = parity == 0 ? texts::kParityNone : texts::kParityOdd;
        QCOMPARE(bench.window.GetDlgItemText(IDC_PORT_SUMMARY), Summary(1, baud, parityLine));
        bench.VerifyPollingResumed();
    }

    // The host switches to the chosen parity even when the meter did not confirm it; the
    // message says both.
    void unconfirmedParityNamesTheHostsParity_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("radio");
        QTest::addColumn<QString>("message");
        QTest::addColumn<char>("framing");
        // This row starts from odd, since choosing the parity already in use would lead to no
        // write and no message. The other two rows start from none for the same reason.
        QTest::newRow("none") << 1 << int(IDC_PARITY_NONE)
                              << QStringLiteral("改变校验方式不成功\n本机串口已改为无校验") << 'N';
        QTest::newRow("odd") << 0 << int(IDC_PARITY_ODD)
                             << QStringLiteral("改变校验方式不成功\n本机串口已改为奇校验") << 'O';
        QTest::newRow("even") << 0 << int(IDC_PARITY_EVEN)
                              << QStringLiteral("改变校验方式不成功\n本机串口已改为偶校验") << 'E';
    }

    void unconfirmedParityNamesTheHostsParity() {
        QFETCH(int, from);
        QFETCH(int, radio);
        QFETCH(QString, message);
        QFETCH(char, framing);
        CommandBench bench(9600, from);
        UseMeter(bench.backend, nullptr);
        // The baud rate is left alone, so there is one write and one box.
        bench.script.Then(Answer({.clicks = {radio}}));
        bench.script.AnswerBox();
        bench.Run(&CMeterMonitorDlg::OnCommSettings);
        QVERIFY(bench.script.Done());
        QCOMPARE(bench.script.Texts(), QStringList{message});
        QCOMPARE(bench.backend.Settings().parity, framing);
        bench.VerifyPollingResumed();
    }

    // This computer's port alone: the meter already talks 19200 even, the host follows it
    // without a frame to the meter, and polling reaches it.
    void localPortFollowsTheMeterWithoutWritingIt() {
        CommandBench bench;
        // Only the meter is moved; the host is still at 9600 without parity, so the two cannot
        // hear each other until the command has run.
        bench.meter.SetIdentity(MeterIdentity{1, 19200, 2});
        const int opens = bench.backend.OpenCount();
        QList<PortChoice> opened;
        // Records what the window announces. The comparison with a list of one, further down, also
        // rules out a second announcement for the same opening.
        connect(&bench.window, &CMeterMonitorDlg::PortOpened, this,
                [&](const PortChoice& port) { opened << port; });
        bench.SetStaleInput();
        QString caption;
        bool presets = false;
        bench.script.Then(Answer(
            {.clicks = {IDC_BAUD_19200, IDC_PARITY_EVEN}, .inspect = [&](CDialogBase& d) {
                 caption = d.windowTitle();
                 // The dialog has to start from the host's present port, not from the meter's
                 // settings, which it has no way of knowing.
                 presets =
                     qobject_cast<QAbstractButton*>(d.GetDlgItem(IDC_BAUD_9600))->isChecked() &&
                     qobject_cast<QAbstractButton*>(d.GetDlgItem(IDC_PARITY_NONE))->isChecked() &&
                     d.GetDlgItemText(IDC_COMM_PORT) == u"1";
             }}));
        bench.Run(&CMeterMonitorDlg::OnLocalPortSettings);
        QVERIFY(bench.script.Done());
        QCOMPARE(caption, QStringLiteral("仅更改本机串口"));
        QVERIFY(presets);
        QVERIFY(bench.script.Texts().isEmpty());
        QVERIFY(SentHex(bench.backend).isEmpty());
        QCOMPARE(bench.backend.OpenCount(), opens + 1);
        QVERIFY(bench.backend.Settings() == (LineSettings{19200, 'E', 8, 1}));
        QCOMPARE(bench.backend.BytesWaiting(), std::size_t{0});
        QCOMPARE(bench.window.GetDlgItemText(IDC_PORT_SUMMARY),
                 Summary(1, 19200, texts::kParityEven));
        QCOMPARE(opened, (QList<PortChoice>{PortChoice{1, "", 19200, 2}}));
        // The period chosen at start-up stays.
        QCOMPARE(bench.window.m_nPollInterval, kBenchPollInterval);
        bench.VerifyPollingResumed();
        // A poll tick run by hand. A verdict without a failure reason means that the meter was
        // reached at the new settings.
        bench.window.OnTimer(1);
        QCOMPARE(bench.window.LastPollVerdict().reason, FailureReason::None);
        QCOMPARE(bench.meter.Identity().baud, 19200);
    }

    void localPortCancelOrRefused_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancel") << true;
        QTest::newRow("reopening refused") << false;
    }

    // Cancel leaves everything but flushes and resumes; a refused reopening keeps the summary
    // and leaves polling off, as the communication settings do.
    void localPortCancelOrRefused() {
        QFETCH(bool, cancel);
        CommandBench bench;
        const int opens = bench.backend.OpenCount();
        const QString summary = bench.window.GetDlgItemText(IDC_PORT_SUMMARY);
        bench.SetStaleInput();
        if (!cancel) {
            // Set after the bench has opened its port, so the refusal hits the command's
            // reopening.
            bench.backend.FailNextOpen(PortErrorKind::NoDevice);
        }
        bench.script.Then(Answer({.texts = {{IDC_COMM_PORT, QStringLiteral("4")}},
                                  .clicks = {IDC_BAUD_1200},
                                  .closeWith = cancel ? IDCANCEL : IDOK}));
        // Done is checked after the run, so a box is queued only in the case that shows one.
        if (!cancel) {
            bench.script.AnswerBox();
        }
        bench.Run(&CMeterMonitorDlg::OnLocalPortSettings);
        QVERIFY(bench.script.Done());
        QVERIFY(SentHex(bench.backend).isEmpty());
        QCOMPARE(bench.window.GetDlgItemText(IDC_PORT_SUMMARY), summary);
        if (cancel) {
            QVERIFY(bench.script.Texts().isEmpty());
            QCOMPARE(bench.backend.OpenCount(), opens);
            // The typed port 4 and the clicked 1200 baud were dropped along with the dialog.
            QCOMPARE(bench.window.CurrentPort(), (PortChoice{1, "", 9600, 0}));
            QCOMPARE(bench.backend.BytesWaiting(), std::size_t{0});
            bench.VerifyPollingResumed();
        } else {
            QCOMPARE(bench.script.Texts().size(), 1);
            QVERIFY2(bench.script.Texts()[0].contains(QStringLiteral("4")),
                     qPrintable(bench.script.Texts()[0]));
            // After a refusal the window keeps the new choice although that port is not open, and
            // the old one is not taken up again. Timer 1 stays off, so no poll goes to a closed
            // port, while timer 2 runs on.
            QCOMPARE(bench.window.CurrentPort(), (PortChoice{4, "", 1200, 0}));
            QVERIFY(!bench.window.IsTimerActive(1));
            QVERIFY(bench.window.IsTimerActive(2));
        }
    }

    void newPortIsOpened_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("number");
        QTest::newRow("number") << "2" << QString::fromStdString(PortDeviceName(2)) << 2;
        // A port given by its path has no number, and 0 stands for that.
        QTest::newRow("device path") << "/dev/ttyUSB7"
                                     << "/dev/ttyUSB7" << 0;
    }

    void newPortIsOpened() {
        QFETCH(QString, typed);
        QFETCH(QString, device);
        QFETCH(int, number);
        CommandBench bench;
        bench.script.Then(Answer({.texts = {{IDC_COMM_PORT, typed}}}));
        bench.Run(&CMeterMonitorDlg::OnCommSettings);
        QVERIFY(bench.script.Done());
        QCOMPARE(bench.window.m_nCommPort, number);
        QCOMPARE(QString::fromStdString(bench.backend.Device()), device);
        QVERIFY(bench.backend.IsOpen());
        // Built here because Summary takes a port number, while the text shows what was typed,
        // which may be a path.
        QCOMPARE(bench.window.GetDlgItemText(IDC_PORT_SUMMARY),
                 QStringLiteral("串行口: %1 \r\n\r\n波特率: 9600 \r\n\r\n").arg(typed) +
                     QString::fromUtf8(texts::kParityNone));
        bench.VerifyPollingResumed();
    }

    // With the meter model: it confirms the new rate and moves to it at once, so the
    // parity write that follows at the old rate goes unheard.
    void meterMovesBeforeTheParityWrite() {
        CommandBench bench;
        bench.script.Then(Answer({.clicks = {IDC_BAUD_19200, IDC_PARITY_EVEN}}));
        // One box for the confirmed baud rate, one for the parity that went unanswered.
        bench.script.AnswerBox();
        bench.script.AnswerBox();
        bench.Run(&CMeterMonitorDlg::OnCommSettings);
        QVERIFY(bench.script.Done());
        QCOMPARE(bench.script.Texts(),
                 (QStringList{QString::fromUtf8(texts::kBaudOk),
                              QString::fromUtf8(texts::kParityFailedHostEven)}));
        // The meter ends at 19200 without parity and the host at 19200 even: the host took over
        // the confirmed rate and also the unconfirmed parity.
        QCOMPARE(bench.meter.Identity().baud, 19200);
        QCOMPARE(bench.meter.Identity().parity, 0);
        QVERIFY(bench.backend.Settings() == (LineSettings{19200, 'E', 8, 1}));
        QCOMPARE(bench.window.m_nParity, 2);
        bench.VerifyPollingResumed();
    }

    void failedReopeningKeepsSummaryAndPollingOffUntilRetried() {
        CommandBench bench;
        const QString summary = bench.window.GetDlgItemText(IDC_PORT_SUMMARY);
        bench.backend.FailNextOpen(PortErrorKind::NoDevice);
        bench.script.Then(Answer({.texts = {{IDC_COMM_PORT, QStringLiteral("4")}}}));
        bench.script.AnswerBox();
        bench.Run(&CMeterMonitorDlg::OnCommSettings);

        QVERIFY(bench.script.Done());
        QCOMPARE(bench.script.Texts().size(), 1);
        const QString message = bench.script.Texts().front();
        // The message has to name the device that was tried and the reason, so the user can tell a
        // wrong port from a missing one.
        QVERIFY2(message.contains(QString::fromStdString(PortDeviceName(4))), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("设备不存在")), qPrintable(message));
        QCOMPARE(bench.window.GetDlgItemText(IDC_PORT_SUMMARY), summary);
        QVERIFY(!bench.window.IsTimerActive(1));
        QVERIFY(bench.window.IsTimerActive(2));
        // The refused port stays chosen. The second run below can therefore accept the dialog
        // unchanged and still open port 4.
        QCOMPARE(bench.window.m_nCommPort, 4);

        // The same command again, once the device is back.
        bench.script.Then(Answer({}));
        bench.Run(&CMeterMonitorDlg::OnCommSettings);
        QVERIFY(bench.script.Done());
        // The texts add up over both runs, so a count that is still 1 means the second run showed
        // no message.
        QCOMPARE(bench.script.Texts().size(), 1);
        QVERIFY(bench.backend.IsOpen());
        QCOMPARE(bench.window.GetDlgItemText(IDC_PORT_SUMMARY),
                 Summary(4, 9600, texts::kParityNone));
        bench.VerifyPollingResumed();
    }

    // A port lost while polling and back again: the command's own reopening takes it, and the
    // ticks stop trying to open it.
    void reopensALostPort() {
        CommandBench bench;
        bench.backend.Unplug();
        // Answers the message about the lost port. It comes up during the tick, before the
        // settings dialog, and so is queued first.
        bench.script.AnswerBox();
        bench.script.Then(Answer({}));
        // Started by hand because the first box comes from a timer tick, not from a command given
        // to Run. For the same reason the command is called directly further down.
        bench.script.Start();
        bench.window.OnTimer(1);
        QVERIFY(bench.window.PortLost());
        bench.backend.Replug();
        // Counted after the tick, so that attempts made while the port was lost do not enter into
        // the comparison.
        const int opens = bench.backend.OpenCount();
        bench.window.OnCommSettings();
        QVERIFY(bench.script.Done());
        QCOMPARE(bench.script.Texts().size(), 1);
        QVERIFY(bench.backend.IsOpen());
        QVERIFY(!bench.window.PortLost());
        QCOMPARE(bench.backend.OpenCount(), opens + 1);
        // With the port no longer marked as lost, a tick polls without opening it again, and the
        // count stays where the command left it.
        bench.window.OnTimer(1);
        QCOMPARE(bench.backend.OpenCount(), opens + 1);
        bench.VerifyPollingResumed();
    }

    void pollPeriodIsNotRecomputed() {
        CommandBench bench;
        // A period set by hand. The timer started again after the command has to run with this
        // stored value, although the baud rate has changed to 1200.
        bench.window.m_nPollInterval = 300;
        bench.script.Then(Answer({.clicks = {IDC_BAUD_1200}}));
        bench.script.AnswerBox();
        bench.Run(&CMeterMonitorDlg::OnCommSettings);
        QVERIFY(bench.script.Done());
        QCOMPARE(bench.window.m_nBaudRate, 1200);
        QCOMPARE(bench.window.TimerInterval(1), 300);
        // Stops the poll timer that the command started again, so that no tick comes once the
        // checks are over.
        bench.window.KillTimer(1);
    }
};

MM_QTEST_MAIN(ConfigCommSettingsTest, Language::Chinese)
#include "config_commsettings_test.moc"
