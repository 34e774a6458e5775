// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog 146 and the slave address command: written to the old address, confirmed from it.

#include <QLabel>
#include <QTest>

#include "config/CSlaveAddressDlg.h"
#include "monitor/MonitorViews.h"
#include "monitor/status/LinkStatusStrip.h"
#include "res/Texts.h"
#include "tests/support/CommandBench.h"
#include "tests/support/QtTestMain.h"

namespace {

const QLabel* StripNote(CMeterMonitorDlg& window) {
    return window.Views().Strip()->findChild<QLabel*>(QStringLiteral("statusNote"));
}

}  // namespace

class ConfigSlaveAddrTest : public QObject {
    Q_OBJECT
private slots:
    void dialogTemplate() {
        CSlaveAddressDlg dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("更改子机地址"));
        QCOMPARE(dlg.GetDlgItemText(IDOK), QStringLiteral("确认"));
        QCOMPARE(dlg.GetDlgItemText(IDCANCEL), QStringLiteral("取消"));
        QVERIFY(qobject_cast<QPushButton*>(dlg.GetDlgItem(IDOK))->isDefault());
        dlg.m_byNewAddr = 17;
        dlg.OnInitDialog();
        QCOMPARE(dlg.GetDlgItemText(IDC_NEW_ADDR), QStringLiteral("17"));
    }

    void entries_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("address");
        QTest::newRow("0") << "0" << true << 0;
        QTest::newRow("255") << "255" << true << 255;
        QTest::newRow("blanks around 42") << " 42 " << true << 42;
        QTest::newRow("256") << "256" << false << 9;
        QTest::newRow("-1") << "-1" << false << 9;
        QTest::newRow("not a number") << "0x10" << false << 9;
        QTest::newRow("empty") << "" << false << 9;
    }

    void entries() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(int, address);
        CSlaveAddressDlg dlg;
        dlg.m_byNewAddr = 9;
        dlg.OnInitDialog();
        dlg.SetDlgItemText(IDC_NEW_ADDR, text);
        ModalScript script;
        if (!accepted) {
            script.AnswerBox();
        }
        script.Start();
        qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDOK))->click();
        QCOMPARE(dlg.result() == QDialog::Accepted, accepted);
        QCOMPARE(int{dlg.m_byNewAddr}, address);
        if (!accepted) {
            QVERIFY(script.Done());
            QCOMPARE(script.Texts(), QStringList{QString::fromUtf8(texts::kPromptRange)
                                                     .replace(QStringLiteral("%u 和 %u"),
                                                              QStringLiteral("0 和 255"))});
            QCOMPARE(dlg.focusWidget(), dlg.GetDlgItem(IDC_NEW_ADDR));
        }
    }

    void commandPaths_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reply");  // "" = silence
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("address");
        // A success is said in the status strip, never in a box.
        QTest::addColumn<QString>("note");
        const QStringList failed{QString::fromUtf8(texts::kAddressFailed)};
        const QString toFive = WorkedHex("address 1 to 5");
        QTest::newRow("confirmed")
            << "5" << toFive << toFive << QStringList{} << 5 << QStringLiteral("地址已改为 5");
        QTest::newRow("unanswered") << "5"
                                    << "" << toFive << failed << 1 << QString();
        QTest::newRow("answered from the new address")
            << "5" << HexWithCrc("05 06 00 00 00 05") << toFive << failed << 1 << QString();
        QTest::newRow("same address is still written")
            << "1" << WorkedHex("address 1") << WorkedHex("address 1") << QStringList{} << 1
            << QStringLiteral("地址已改为 1");
        const QString toZero = HexWithCrc("01 06 00 00 00 00");
        QTest::newRow("address 0")
            << "0" << toZero << toZero << QStringList{} << 0 << QStringLiteral("地址已改为 0");
    }

    void commandPaths() {
        QFETCH(QString, typed);
        QFETCH(QString, reply);
        QFETCH(QString, frame);
        QFETCH(QStringList, messages);
        QFETCH(int, address);
        QFETCH(QString, note);
        CommandBench bench;
        UseMeter(bench.backend, nullptr);
        bench.backend.ScriptReply(ParseHex(reply.toStdString()));
        QString opened;
        bench.script.Then(Answer({.texts = {{IDC_NEW_ADDR, typed}}, .inspect = [&](CDialogBase& d) {
                                      opened = d.GetDlgItemText(IDC_NEW_ADDR);
                                  }}));
        for (int i = 0; i < messages.size(); ++i) {
            bench.script.AnswerBox();
        }
        bench.Run(&CMeterMonitorDlg::OnChangeSlaveAddr);
        QVERIFY(bench.script.Done());
        QCOMPARE(opened, QStringLiteral("1"));
        QCOMPARE(SentHex(bench.backend), QStringList{frame});
        QCOMPARE(bench.script.Texts(), messages);
        QCOMPARE(int{bench.window.m_bySlaveAddr}, address);
        QCOMPARE(bench.window.GetDlgItemText(IDC_SLAVE_ADDR), QString::number(address));
        const QLabel* shown = StripNote(bench.window);
        QCOMPARE(shown->text(), note);
        QCOMPARE(shown->isHidden(), note.isEmpty());
        bench.VerifyPollingResumed();
    }

    void cancelNeitherSendsNorFlushes() {
        CommandBench bench;
        bench.SetStaleInput();
        bench.script.Then(
            Answer({.texts = {{IDC_NEW_ADDR, QStringLiteral("7")}}, .closeWith = IDCANCEL}));
        bench.Run(&CMeterMonitorDlg::OnChangeSlaveAddr);
        QVERIFY(bench.script.Done());
        QVERIFY(SentHex(bench.backend).isEmpty());
        QCOMPARE(int{bench.window.m_bySlaveAddr}, 1);
        QCOMPARE(bench.backend.BytesWaiting(), std::size_t{3});
        bench.VerifyPollingResumed();
    }

    // With the meter model: it takes the new address, and later requests carry it.
    void laterRequestsUseTheNewAddress() {
        CommandBench bench;
        bench.script.Then(Answer({.texts = {{IDC_NEW_ADDR, QStringLiteral("5")}}}));
        bench.Run(&CMeterMonitorDlg::OnChangeSlaveAddr);
        QVERIFY(bench.script.Done());
        QCOMPARE(int{bench.meter.Identity().address}, 5);
        QCOMPARE(StripNote(bench.window)->text(), QStringLiteral("地址已改为 5"));
        bench.backend.ClearSent();
        bench.window.m_byAccuracy = 0;
        // The next command, from its button, takes the word away.
        bench.script.AnswerBox(QMessageBox::Yes);
        bench.script.Start();
        qobject_cast<QPushButton*>(bench.window.GetDlgItem(IDC_ACCURACY))->click();
        QVERIFY(bench.script.Done());
        QVERIFY(StripNote(bench.window)->isHidden());
        QCOMPARE(SentHex(bench.backend), QStringList{HexWithCrc("05 06 00 22 00 01")});
        QCOMPARE(bench.window.GetDlgItemText(IDC_ACCURACY), QString::fromUtf8(texts::kAccuracy02));
    }
};

MM_QTEST_MAIN(ConfigSlaveAddrTest, Language::Chinese)
#include "config_slaveaddr_test.moc"
