// SPDX-License-Identifier: GPL-3.0-or-later
// Accuracy toggle, energy clear, factory initialisation, multiplier refresh and the inert
// read of system parameters.

#include <QMenu>
#include <QTest>

#include "meter/MeterCommands.h"
#include "res/Texts.h"
#include "tests/support/CommandBench.h"
#include "tests/support/QtTestMain.h"

namespace {

// The expected texts are UTF-8 byte strings, while the window and the message boxes report
// QString. Decoding them here keeps the Chinese characters intact for the comparison.
QString T(const char* text) {
    return QString::fromUtf8(text);
}

}  // namespace

// Each test drives one or more commands of the meter window on a bench with a scripted line, clock
// and user. Replies and box answers are queued before the command runs, because a message box
// blocks it until something answers. Afterwards the tests compare the frames sent with the
// window's fields and captions, and most of them end by checking that polling goes on.
class ConfigMaintenanceTest : public QObject {
    Q_OBJECT
private slots:
    // The question names the class the toggle will write.
    void accuracyToggle_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("reply");  // "" = silence
        QTest::addColumn<QString>("frame");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("caption");
        const QString old = QStringLiteral("修改精度");
        // The worked frame serves both as the expected request and as the reply: a write is
        // confirmed by an answer that repeats it.
        const QString toZero = WorkedHex("accuracy 0");
        const QString toOne = WorkedHex("accuracy 1");
        QTest::newRow("1 -> 0 confirmed") << 1 << toZero << toZero << 0 << T(texts::kAccuracy05);
        QTest::newRow("0 -> 1 confirmed") << 0 << toOne << toOne << 1 << T(texts::kAccuracy02);
        // The toggle is not a plain 0/1 flip: a flag of 7 goes to 0, just as 1 does, and 0 is the
        // value that leads to 1.
        QTest::newRow("any other flag -> 0") << 7 << toZero << toZero << 0 << T(texts::kAccuracy05);
        // The flag and the caption part ways here. The flag goes from 0 to 1 without an answer,
        // but the caption waits for a confirmed write and stays as it was.
        QTest::newRow("unanswered: flag toggled, caption kept") << 0 << "" << toOne << 1 << old;
        // This answer names the same register as the request but carries the value 2 where 1 was
        // written, so it does not count as a confirmation.
        QTest::newRow("echo with another value: caption kept")
            << 0 << HexWithCrc("01 06 00 22 00 02") << toOne << 1 << old;
    }

    void accuracyToggle() {
        QFETCH(int, before);
        QFETCH(QString, reply);
        QFETCH(QString, frame);
        QFETCH(int, after);
        QFETCH(QString, caption);
        CommandBench bench;
        // No simulated meter answers in this test, so the scripted bytes are the whole reply and
        // an empty script is true silence.
        UseMeter(bench.backend, nullptr);
        bench.backend.ScriptReply(ParseHex(reply.toStdString()));
        // The starting caption equals the one expected in the unconfirmed rows, which makes
        // "caption kept" a real comparison.
        bench.window.SetDlgItemText(IDC_ACCURACY, QStringLiteral("修改精度"));
        bench.window.m_byAccuracy = static_cast<std::uint8_t>(before);
        bench.script.AnswerBox(QMessageBox::Yes);
        bench.Run(&CMeterMonitorDlg::OnToggleAccuracy);
        QCOMPARE(SentHex(bench.backend), QStringList{frame});
        // The class in the question follows from the value about to be written, not from the
        // caption afterwards: the question comes before any reply. In the unanswered row it names
        // 0.2级 although the caption never changes.
        const QString written = after == 0 ? QStringLiteral("0.5级") : QStringLiteral("0.2级");
        QCOMPARE(bench.script.Texts(),
                 QStringList{QStringLiteral("修改精度将把仪表的精度等级改为 %1。\n\n确定要修改吗？")
                                 .arg(written)});
        // The flag is a std::uint8_t; widening it gives QCOMPARE two operands of the same type and
        // a failure message with a number instead of a character.
        QCOMPARE(int{bench.window.m_byAccuracy}, after);
        QCOMPARE(bench.window.GetDlgItemText(IDC_ACCURACY), caption);
        bench.VerifyPollingResumed();
    }

    // The two maintenance commands that change the meter for good ask first; 否 is the
    // default and Escape's answer, and leaves the meter and the window as they were.
    void maintenanceDeclined_data() {
        QTest::addColumn<int>("command");  // 0 accuracy toggle, 1 factory initialisation
        QTest::addColumn<int>("key");      // 0: click 否
        QTest::addColumn<QString>("question");
        const QString accuracy =
            QStringLiteral("修改精度将把仪表的精度等级改为 0.5级。\n\n确定要修改吗？");
        const QString factory = T(texts::kConfirmFactoryInit);
        QTest::newRow("accuracy, 否") << 0 << 0 << accuracy;
        // Enter presses the default button, so this row shows that a hasty Enter declines the
        // question.
        QTest::newRow("accuracy, Enter") << 0 << int(Qt::Key_Return) << accuracy;
        QTest::newRow("factory, 否") << 1 << 0 << factory;
        QTest::newRow("factory, Enter") << 1 << int(Qt::Key_Return) << factory;
        QTest::newRow("factory, Escape") << 1 << int(Qt::Key_Escape) << factory;
    }

    void maintenanceDeclined() {
        QFETCH(int, command);
        QFETCH(int, key);
        QFETCH(QString, question);
        // Parity code 2 gives the even parity with one stop bit that is checked at the end. These
        // settings differ from 9600 baud without parity, where a factory initialisation leaves the
        // line, so one that ran in spite of the refusal would show.
        CommandBench bench(19200, 2);
        // With the flag at 1 the question must offer 0.5级, the text used in the accuracy rows.
        bench.window.m_byAccuracy = 1;
        const QString summary = bench.window.GetDlgItemText(IDC_PORT_SUMMARY);
        QString asked;
        // This runs while the box is open. A failing check in it returns from the lambda alone,
        // not from the test, so the text is carried out in asked and compared once the command has
        // ended.
        bench.script.Then([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box != nullptr);
            asked = box->text();
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
            QVERIFY(box->button(QMessageBox::Yes) != nullptr);
            if (key == 0) {
                box->button(QMessageBox::No)->click();
            } else {
                QTest::keyClick(box, Qt::Key(key));
            }
        });
        bench.Run(command == 0 ? &CMeterMonitorDlg::OnToggleAccuracy
                               : &CMeterMonitorDlg::OnFactoryInit);
        QVERIFY(bench.script.Done());
        QCOMPARE(asked, question);
        QVERIFY(SentHex(bench.backend).isEmpty());
        QCOMPARE(int{bench.window.m_byAccuracy}, 1);
        QCOMPARE(bench.window.GetDlgItemText(IDC_PORT_SUMMARY), summary);
        // Not even the host's line moved.
        QVERIFY(bench.backend.Settings() == (LineSettings{19200, 'E', 8, 1}));
        bench.VerifyPollingResumed();
    }

    // The 维护 menu is there only when the service work asks for it; its commands are the
    // window's, questions and all, and the settings menu's PC-only command opens dialog 130.
    void menusReachTheCommands() {
        CommandBench bench;
        QVERIFY(bench.window.findChild<QMenu*>(QStringLiteral("menuMaintenance")) == nullptr);
        // Offering the menu twice must still leave one menu, hence the count below.
        bench.window.OfferMaintenance();
        bench.window.OfferMaintenance();
        const auto menus = bench.window.findChildren<QMenu*>(QStringLiteral("menuMaintenance"));
        QCOMPARE(menus.size(), 1);
        QStringList names;
        for (QAction* action : menus.front()->actions()) {
            names << action->objectName();
        }
        QCOMPARE(names, (QStringList{"actionAccuracy", "actionFactoryInit"}));

        // Answers are used up in the order the boxes appear, so they follow the order of the
        // triggers below: accuracy, factory initialisation, then the dialog, which is cancelled.
        bench.script.AnswerBox(QMessageBox::No);
        bench.script.AnswerBox(QMessageBox::No);
        bench.script.Then(Answer({.closeWith = IDCANCEL}));
        // The commands are triggered through their menu actions instead of bench.Run, so the
        // script has to be started by hand before the first one blocks.
        bench.script.Start();
        for (const char* name : {"actionAccuracy", "actionFactoryInit", "actionLocalPort"}) {
            auto* action = bench.window.findChild<QAction*>(QString::fromLatin1(name));
            QVERIFY2(action != nullptr, name);
            action->trigger();
        }
        QVERIFY(bench.script.Done());
        // Two texts for three windows: the settings dialog adds none. The first names 0.2级 because
        // the flag of a fresh window is 0 and would become 1.
        QCOMPARE(
            bench.script.Texts(),
            (QStringList{QStringLiteral("修改精度将把仪表的精度等级改为 0.2级。\n\n确定要修改吗？"),
                         T(texts::kConfirmFactoryInit)}));
        QVERIFY(SentHex(bench.backend).isEmpty());
        bench.VerifyPollingResumed();
    }

    void energyClearNeedsYes() {
        CommandBench bench;
        bench.meter.SetEnergy(0, 123456);
        // An unchanged clock shows that a declined clear does not even enter the waits that follow
        // its frames.
        const std::uint32_t start = bench.clock.GetTickCount();
        bench.script.AnswerBox(QMessageBox::No);
        bench.Run(&CMeterMonitorDlg::OnClearEnergy);
        QVERIFY(bench.script.Done());
        QCOMPARE(bench.script.Texts(), QStringList{T(texts::kConfirmClearEnergy)});
        QVERIFY(SentHex(bench.backend).isEmpty());
        QCOMPARE(bench.meter.Energy(0), std::uint32_t{123456});
        QCOMPARE(bench.clock.GetTickCount(), start);
        bench.VerifyPollingResumed();
    }

    void energyClearTwice() {
        CommandBench bench;
        // The second round shows that a finished clear leaves nothing behind that would stop or
        // alter the next one.
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 4; ++i) {
                // The counters start at 1000 to 1003, so a zero afterwards can only come from the
                // clear.
                bench.meter.SetEnergy(i, 1000u + static_cast<std::uint32_t>(i));
            }
            // Without this the second round would count eight frames instead of its own four.
            bench.backend.ClearSent();
            const std::uint32_t start = bench.clock.GetTickCount();
            bench.script.AnswerBox(QMessageBox::Yes);
            bench.Run(&CMeterMonitorDlg::OnClearEnergy);
            QVERIFY(bench.script.Done());
            QCOMPARE(SentHex(bench.backend).size(), 4);
            // Four plain sleeps of 300 ms, no reply collected.
            QCOMPARE(bench.clock.GetTickCount() - start, std::uint32_t{1200});
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(bench.meter.Energy(i), std::uint32_t{0});
            }
            bench.VerifyPollingResumed();
        }
    }

    void factoryInitSucceeds() {
        // From 9600 baud without parity: the sequence moves the meter's line settings
        // before its last write, which the meter must still hear.
        CommandBench bench(9600, 0, 3);
        bench.meter.SetIdentity(MeterIdentity{7, 9600, 0});
        // A value other than 0 is needed here, or the wiring check at the end would pass even if
        // the register were never written.
        bench.meter.SetRegister(reg::kSystemBlock + 1, 4);  // wiring mode 4
        bench.window.m_bySlaveAddr = 7;
        // The port number in the window changes from 3 to 1, so the device name is kept to show
        // that the open port itself is not swapped.
        const std::string device = bench.backend.Device();
        // The first answer confirms the question, the second dismisses the message with the
        // outcome.
        bench.script.AnswerBox(QMessageBox::Yes);
        bench.script.AnswerBox();
        bench.Run(&CMeterMonitorDlg::OnFactoryInit);
        QVERIFY(bench.script.Done());
        QCOMPARE(SentHex(bench.backend).size(), 9);
        QCOMPARE(bench.script.Texts(),
                 (QStringList{T(texts::kConfirmFactoryInit), T(texts::kFactoryInitOk)}));
        QCOMPARE(int{bench.window.m_bySlaveAddr}, 1);
        QCOMPARE(bench.window.GetDlgItemText(IDC_SLAVE_ADDR), QStringLiteral("1"));
        QCOMPARE(bench.window.m_nCommPort, 1);
        QCOMPARE(bench.window.m_nBaudRate, 9600);
        QCOMPARE(bench.window.m_nParity, 0);
        QCOMPARE(bench.window.GetDlgItemText(IDC_PORT_SUMMARY),
                 QStringLiteral("串行口: 1 \r\n\r\n波特率: 9600 \r\n\r\n校验位:无校验"));
        // The port stays open on its device; only its line settings change.
        QVERIFY(bench.backend.IsOpen());
        QCOMPARE(bench.backend.Device(), device);
        // Parity code 0 goes with two stop bits, unlike the even setting, which has one.
        QVERIFY(bench.backend.Settings() == (LineSettings{9600, 'N', 8, 2}));
        QCOMPARE(int{bench.meter.Identity().address}, 1);
        QCOMPARE(bench.meter.Identity().baud, 9600);
        QCOMPARE(bench.meter.Identity().parity, 0);
        QCOMPARE(bench.meter.Wiring(), std::uint8_t{0});
        bench.VerifyPollingResumed();
    }

    // Success is judged by the byte count after the last write alone.
    void factoryInitSuccessTest_data() {
        QTest::addColumn<QStringList>("replies");  // per write; "" = silence
        QTest::addColumn<bool>("success");
        const QString any = QStringLiteral("01");
        // One entry for each of the nine writes; index 8 is the last write, whose answer decides
        // the outcome.
        QStringList silent(9, QString());
        QStringList onlyLast = silent;
        onlyLast[8] = any;
        QStringList allButLast(9, any);
        allButLast[8] = QString();
        QTest::newRow("no answer at all") << silent << false;
        QTest::newRow("one stray byte after the last write") << onlyLast << true;
        // Eight answers out of nine still mean failure, since earlier bytes do not count.
        QTest::newRow("answers to all but the last write") << allButLast << false;
    }

    void factoryInitSuccessTest() {
        QFETCH(QStringList, replies);
        QFETCH(bool, success);
        // Baud 4800, parity code 1 and port 2 all differ from the 9600, 0 and 1 recorded on
        // success, so each field shows by itself whether the record was updated.
        CommandBench bench(4800, 1, 2);
        UseMeter(bench.backend, nullptr);
        bench.window.m_bySlaveAddr = 9;
        bench.window.SetDlgItemText(IDC_SLAVE_ADDR, QStringLiteral("9"));
        const QString summary = bench.window.GetDlgItemText(IDC_PORT_SUMMARY);
        // Silent writes are scripted too, as empty replies. They hold the place of their write, so
        // that the ninth entry meets the ninth request.
        for (const QString& reply : replies) {
            bench.backend.ScriptReply(ParseHex(reply.toStdString()));
        }
        bench.script.AnswerBox(QMessageBox::Yes);
        bench.script.AnswerBox();
        bench.Run(&CMeterMonitorDlg::OnFactoryInit);
        QVERIFY(bench.script.Done());
        // Index 0 is the question and index 1 the outcome. value() yields an empty string if the
        // second box never came, so the comparison fails instead of reading past the end.
        QCOMPARE(bench.script.Texts().value(1),
                 T(success ? texts::kFactoryInitOk : texts::kFactoryInitFailed));
        QCOMPARE(int{bench.window.m_bySlaveAddr}, success ? 1 : 9);
        QCOMPARE(bench.window.m_nCommPort, success ? 1 : 2);
        QCOMPARE(bench.window.m_nBaudRate, success ? 9600 : 4800);
        QCOMPARE(bench.window.m_nParity, success ? 0 : 1);
        if (!success) {
            QCOMPARE(bench.window.GetDlgItemText(IDC_SLAVE_ADDR), QStringLiteral("9"));
            QCOMPARE(bench.window.GetDlgItemText(IDC_PORT_SUMMARY), summary);
        }
        // Every request went to the address in force at the start.
        for (const std::vector<std::uint8_t>& frame : bench.backend.Sent()) {
            QCOMPARE(int{frame.at(0)}, 9);
        }
        // The line moves to 9600 baud without parity in the failed rows as well, although the
        // window's record then still says 4800 and parity code 1.
        QVERIFY(bench.backend.Settings() == (LineSettings{9600, 'N', 8, 2}));
        bench.VerifyPollingResumed();
    }

    // The record names port 1 after the initialisation, but a replug reopens the device in
    // use at the line settings now in force, and polling goes on.
    void factoryInitThenReplugReopensTheDeviceInUse() {
        CommandBench bench(9600, 0, 3);
        bench.meter.SetIdentity(MeterIdentity{7, 9600, 0});
        bench.window.m_bySlaveAddr = 7;
        const std::string device = bench.backend.Device();
        bench.script.AnswerBox(QMessageBox::Yes);
        bench.script.AnswerBox();
        bench.Run(&CMeterMonitorDlg::OnFactoryInit);
        QVERIFY(bench.script.Done());
        QCOMPARE(bench.window.m_nCommPort, 1);

        // With timer 2 stopped, the direct OnTimer(1) calls below set the pace: the first meets
        // the missing adapter, the second the returned one.
        bench.window.KillTimer(2);
        bench.backend.Unplug();
        // The loss is reported by the poll and not by a command, so its box gets a script of its
        // own.
        ModalScript lost;
        lost.AnswerBox();
        lost.Start();
        bench.window.OnTimer(1);
        QVERIFY(lost.Done());
        QVERIFY(bench.window.PortLost());
        bench.backend.Replug();
        bench.window.OnTimer(1);
        QVERIFY(!bench.window.PortLost());
        QCOMPARE(bench.backend.Device(), device);
        QVERIFY(bench.backend.Settings() == (LineSettings{9600, 'N', 8, 2}));
        // A clean verdict needs the whole chain to fit: the reopened port, the new line settings
        // and the new address must all match what the meter now uses.
        QCOMPARE(bench.window.LastPollVerdict().reason, FailureReason::None);
        QCOMPARE(bench.window.m_nCommPort, 1);
    }

    // An adapter pulled out before the nine writes: one port message, then the outcome.
    void lostPortIsReportedOnce() {
        CommandBench bench;
        bench.backend.Unplug();
        // Three boxes are expected: the question, the message about the port and the failed
        // outcome.
        bench.script.AnswerBox(QMessageBox::Yes);
        bench.script.AnswerBox();
        bench.script.AnswerBox();
        bench.Run(&CMeterMonitorDlg::OnFactoryInit);
        QVERIFY(bench.script.Done());
        // A repeat of the port message for a later write would raise this count.
        QCOMPARE(bench.script.Texts().size(), 3);
        QVERIFY2(bench.script.Texts()[1].contains(QStringLiteral("已断开")),
                 qPrintable(bench.script.Texts()[1]));
        QCOMPARE(bench.script.Texts()[2], T(texts::kFactoryInitFailed));
        QVERIFY(!bench.backend.IsOpen());
        bench.VerifyPollingResumed();
    }

    void refreshUrg_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("message");
        Bytes badCrc = WorkedBytes("multiplier reply 0");
        // Flipping one bit in the last byte spoils the checksum but leaves the length and the data
        // as they were, so the checksum alone causes the refusal.
        badCrc.back() ^= 0x01;
        QTest::newRow("selector 1") << WorkedHex("multiplier reply 1") << 4 << T(texts::kUpdated);
        QTest::newRow("selector 0") << WorkedHex("multiplier reply 0") << 1 << T(texts::kUpdated);
        // The data bytes are 01 and 00. The low byte 00 selects scale 1; taken as a whole, the
        // value would be 256.
        QTest::newRow("selector 0x0100: only the low byte counts")
            << HexWithCrc("01 03 02 01 00") << 1 << T(texts::kUpdated);
        QTest::newRow("unanswered") << "" << 2 << T(texts::kReadFailed);
        QTest::newRow("bad CRC") << Hex(badCrc) << 2 << T(texts::kReadFailed);
    }

    void refreshUrg() {
        QFETCH(QString, reply);
        QFETCH(int, scale);
        QFETCH(QString, message);
        CommandBench bench;
        UseMeter(bench.backend, nullptr);
        bench.backend.ScriptReply(ParseHex(reply.toStdString()));
        // Neither selector leads to 2, so a scale of 2 afterwards means that a failed read left
        // the field alone.
        bench.window.m_nPowerScale = 2;
        bool pollingDuringMessage = true;
        // The timer has to be sampled while the box is open, because by the time the command
        // returns polling has resumed in the failure rows too.
        bench.script.Then([&](QWidget* w) {
            pollingDuringMessage = bench.window.IsTimerActive(1);
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box != nullptr);
            QCOMPARE(box->text(), message);
            box->button(QMessageBox::Ok)->click();
        });
        const std::uint32_t start = bench.clock.GetTickCount();
        bench.Run(&CMeterMonitorDlg::OnRefreshUrg);
        QVERIFY(bench.script.Done());
        QCOMPARE(SentHex(bench.backend), QStringList{WorkedHex("multiplier read")});
        // The wait is the same 200 ms for answered and silent rows: it does not end early when a
        // reply arrives.
        QCOMPARE(bench.clock.GetTickCount() - start, std::uint32_t{200});
        QCOMPARE(bench.window.m_nPowerScale, scale);
        // Polling runs while the success message is open; not after a failure.
        QCOMPARE(pollingDuringMessage, message == T(texts::kUpdated));
        bench.VerifyPollingResumed();
    }

    // Bytes waiting before the request are dropped by the flush after the send.
    void refreshUrgDropsStaleBytes() {
        CommandBench bench;
        UseMeter(bench.backend, nullptr);
        // The two replies lead to different scales, 1 for the stale bytes and 4 for the real
        // answer, so the result tells which one was read.
        bench.backend.Inject(WorkedBytes("multiplier reply 0"));
        bench.backend.ScriptReply(WorkedBytes("multiplier reply 1"));
        bench.script.AnswerBox();
        bench.Run(&CMeterMonitorDlg::OnRefreshUrg);
        QVERIFY(bench.script.Done());
        QCOMPARE(bench.window.m_nPowerScale, 4);
    }

    void readSysParamsDoesNothing() {
        CommandBench bench;
        // Polling is stopped first so that a command that restarts it would be noticed. Timer 2 is
        // left running to catch the opposite, a command that stops it.
        bench.window.KillTimer(1);
        bench.Run(&CMeterMonitorDlg::OnReadSysParams);
        QVERIFY(SentHex(bench.backend).isEmpty());
        QVERIFY(!bench.window.IsTimerActive(1));
        QVERIFY(bench.window.IsTimerActive(2));
    }
};

// The expected questions and captions are Chinese literals, so the test program has to run in that
// language.
MM_QTEST_MAIN(ConfigMaintenanceTest, Language::Chinese)
#include "config_maintenance_test.moc"
