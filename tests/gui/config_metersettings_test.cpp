// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog 131 and the meter settings command: PT, CT and wiring mode, written in order and
// stopped at the first write the meter does not confirm.

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "config/CMeterSettingsDlg.h"
#include "monitor/MonitorViews.h"
#include "monitor/status/LinkStatusStrip.h"
#include "res/Texts.h"
#include "tests/support/CommandBench.h"
#include "tests/support/QtTestMain.h"

namespace {

int CheckedWiring(const CDialogBase& dialog) {
    int checked = -1;
    for (int id = IDC_WIRING_0; id <= IDC_WIRING_5; ++id) {
        if (qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id))->isChecked()) {
            if (checked != -1) {
                return -2;  // more than one
            }
            checked = id - IDC_WIRING_0;
        }
    }
    return checked;
}

}  // namespace

class ConfigMeterSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void dialogTemplate() {
        CMeterSettingsDlg dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Dialog"));
        QCOMPARE(dlg.GetDlgItemText(IDOK), QStringLiteral("设置"));
        QCOMPARE(dlg.GetDlgItemText(IDCANCEL), QStringLiteral("退出"));
        QVERIFY(qobject_cast<QPushButton*>(dlg.GetDlgItem(IDOK))->isDefault());
        const QStringList wiring = {"3相4线(非平衡)", "单相2线", "3相3线(非平衡)",
                                    "3相3线(平衡)",   "单相3线", "3相4线(平衡)"};
        for (int code = 0; code < 6; ++code) {
            QCOMPARE(dlg.GetDlgItemText(IDC_WIRING_0 + code), wiring[code]);
        }
        QVERIFY(dlg.findChildren<QLabel*>().size() >= 2);
        QStringList labels;
        for (const QLabel* label : dlg.findChildren<QLabel*>()) {
            labels << label->text();
        }
        QVERIFY(labels.contains(QStringLiteral("ＰＴ")));
        QVERIFY(labels.contains(QStringLiteral("ＣＴ")));
    }

    // The radio of the wiring code is selected on opening; a code outside the six modes
    // selects none and is kept; a click takes that radio's code.
    void wiringRadios_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("checked");
        QTest::addColumn<int>("click");  // -1: no click
        QTest::addColumn<int>("result");
        QTest::newRow("code 0") << 0 << 0 << -1 << 0;
        QTest::newRow("code 5") << 5 << 5 << -1 << 5;
        QTest::newRow("code 7 selects none") << 7 << -1 << -1 << 7;
        QTest::newRow("code 3, click 1") << 3 << 3 << 1 << 1;
        QTest::newRow("code 200, click 4") << 200 << -1 << 4 << 4;
    }

    void wiringRadios() {
        QFETCH(int, code);
        QFETCH(int, checked);
        QFETCH(int, click);
        QFETCH(int, result);
        CMeterSettingsDlg dlg;
        dlg.m_byWiring = static_cast<std::uint8_t>(code);
        dlg.OnInitDialog();
        QCOMPARE(CheckedWiring(dlg), checked);
        if (click >= 0) {
            qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDC_WIRING_0 + click))->click();
            QCOMPARE(CheckedWiring(dlg), click);
        }
        QCOMPARE(int{dlg.m_byWiring}, result);
    }

    // Bad ratios give the range prompt for the first bad field, which gets the focus,
    // and the dialog stays open.
    void ratioPrompts_data() {
        QTest::addColumn<QString>("pt");
        QTest::addColumn<QString>("ct");
        QTest::addColumn<int>("badField");
        QTest::newRow("PT 0") << "0"
                              << "5" << IDC_PT;
        QTest::newRow("PT 64001") << "64001"
                                  << "5" << IDC_PT;
        QTest::newRow("PT not a number") << "1e3"
                                         << "5" << IDC_PT;
        QTest::newRow("CT empty") << "100"
                                  << "" << IDC_CT;
        QTest::newRow("CT 70000") << "100"
                                  << "70000" << IDC_CT;
        QTest::newRow("both bad: PT first") << "-1"
                                            << "0" << IDC_PT;
    }

    void ratioPrompts() {
        QFETCH(QString, pt);
        QFETCH(QString, ct);
        QFETCH(int, badField);
        CMeterSettingsDlg dlg;
        dlg.m_nPT = 1;
        dlg.m_nCT = 1;
        ModalScript script;
        bool stayedOpen = false;
        QWidget* focus = nullptr;
        script.Then(Answer({.texts = {{IDC_PT, pt}, {IDC_CT, ct}}}));
        // The prompt, answered; it is gone once its exec has returned, and the field gets the
        // focus only then: a box merely hidden leaves the focus where the click put it.
        QPointer<QWidget> prompt;
        script.AnswerBox(QMessageBox::Ok, &prompt);
        // Back in the dialog after the prompt: note where it stands, then leave.
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (script.Done() && prompt.isNull() && QApplication::activeModalWidget() == &dlg) {
                stayedOpen = true;
                focus = dlg.focusWidget();
                dlg.reject();
            }
        });
        script.Start();
        probe.start(20);
        QCOMPARE(dlg.DoModal(), IDCANCEL);
        probe.stop();
        QCOMPARE(script.Texts(), QStringList{QString::fromUtf8(texts::kPromptRange)
                                                 .replace(QStringLiteral("%u 和 %u"),
                                                          QStringLiteral("1 和 64000"))});
        QVERIFY(stayedOpen);
        QCOMPARE(focus, dlg.GetDlgItem(badField));
    }

    void commandPaths_data() {
        QTest::addColumn<QStringList>("replies");  // one per write; "" = silence
        QTest::addColumn<int>("frames");
        QTest::addColumn<QString>("message");
        QTest::addColumn<unsigned>("pt");
        QTest::addColumn<unsigned>("ct");
        QTest::addColumn<int>("wiring");
        const QString pt = WorkedHex("PT 100 confirmed");
        const QString ct = HexWithCrc("01 10 00 12 00 02");
        const QString wiring = WorkedHex("wiring 3");
        QTest::newRow("all confirmed")
            << QStringList{pt, ct, wiring} << 3 << QString::fromUtf8(texts::kMeterParamsOk) << 100u
            << 5u << 3;
        QTest::newRow("PT unanswered") << QStringList{QString()} << 1
                                       << QString::fromUtf8(texts::kPtFailed) << 10u << 20u << 0;
        QTest::newRow("CT unanswered") << QStringList{pt, QString()} << 2
                                       << QString::fromUtf8(texts::kCtFailed) << 100u << 20u << 0;
        QTest::newRow("wiring unanswered")
            << QStringList{pt, ct, QString()} << 3 << QString::fromUtf8(texts::kWiringFailed)
            << 100u << 5u << 0;
        QTest::newRow("PT answered by another address")
            << QStringList{HexWithCrc("02 10 00 0E 00 02")} << 1
            << QString::fromUtf8(texts::kPtFailed) << 10u << 20u << 0;
    }

    void commandPaths() {
        QFETCH(QStringList, replies);
        QFETCH(int, frames);
        QFETCH(QString, message);
        QFETCH(unsigned, pt);
        QFETCH(unsigned, ct);
        QFETCH(int, wiring);
        CommandBench bench;
        UseMeter(bench.backend, nullptr);
        bench.window.m_nPT = 10;
        bench.window.m_nCT = 20;
        bench.window.m_byWiring = 0;
        for (const QString& reply : replies) {
            bench.backend.ScriptReply(ParseHex(reply.toStdString()));
        }
        bench.script.Then(
            Answer({.texts = {{IDC_PT, QStringLiteral("100")}, {IDC_CT, QStringLiteral("5")}},
                    .clicks = {IDC_WIRING_0 + 3}}));
        bench.script.AnswerBox();
        bench.Run(&CMeterMonitorDlg::OnMeterSettings);
        QVERIFY(bench.script.Done());
        QCOMPARE(SentHex(bench.backend).size(), frames);
        QCOMPARE(bench.script.Texts(), QStringList{message});
        QCOMPARE(bench.window.m_nPT, pt);
        QCOMPARE(bench.window.m_nCT, ct);
        QCOMPARE(int{bench.window.m_byWiring}, wiring);
        bench.VerifyPollingResumed();
    }

    void cancelSendsNothing() {
        CommandBench bench;
        bench.SetStaleInput();
        bench.script.Then(Answer({.texts = {{IDC_PT, QStringLiteral("100")}},
                                  .clicks = {IDC_WIRING_0 + 2},
                                  .closeWith = IDCANCEL}));
        bench.Run(&CMeterMonitorDlg::OnMeterSettings);
        QVERIFY(bench.script.Done());
        QVERIFY(SentHex(bench.backend).isEmpty());
        QCOMPARE(bench.window.m_nPT, 1u);
        QCOMPARE(int{bench.window.m_byWiring}, 0);
        QCOMPARE(bench.backend.BytesWaiting(), std::size_t{0});
        bench.VerifyPollingResumed();
    }

    // The dialog opens with the window's values; unchanged values (an unknown wiring code
    // included) are all written back.
    void unchangedValuesAreWrittenBack() {
        CommandBench bench;
        bench.window.m_nPT = 10000;
        bench.window.m_nCT = 200;
        bench.window.m_byWiring = 7;
        QString pt;
        QString ct;
        int checked = 0;
        bench.script.Then(Answer({.inspect = [&](CDialogBase& d) {
            pt = d.GetDlgItemText(IDC_PT);
            ct = d.GetDlgItemText(IDC_CT);
            checked = CheckedWiring(d);
        }}));
        bench.script.AnswerBox();
        bench.Run(&CMeterMonitorDlg::OnMeterSettings);
        QVERIFY(bench.script.Done());
        QCOMPARE(pt, QStringLiteral("10000"));
        QCOMPARE(ct, QStringLiteral("200"));
        QCOMPARE(checked, -1);
        QCOMPARE(SentHex(bench.backend),
                 (QStringList{HexWithCrc("01 10 00 0E 00 02 04 27 10 00 00"),
                              HexWithCrc("01 10 00 12 00 02 04 00 C8 00 00"),
                              HexWithCrc("01 06 00 02 00 07")}));
        QCOMPARE(int{bench.window.m_byWiring}, 7);
        bench.VerifyPollingResumed();
    }

    // The meter model takes the settings, and the next poll reads them back.
    void meterTakesTheSettings() {
        CommandBench bench;
        bench.script.Then(
            Answer({.texts = {{IDC_PT, QStringLiteral("100")}, {IDC_CT, QStringLiteral("5")}},
                    .clicks = {IDC_WIRING_0 + 3}}));
        bench.script.AnswerBox();
        bench.Run(&CMeterMonitorDlg::OnMeterSettings);
        QVERIFY(bench.script.Done());
        QCOMPARE(bench.script.Texts(), QStringList{QString::fromUtf8(texts::kMeterParamsOk)});
        QCOMPARE(bench.meter.Pt(), std::uint16_t{100});
        QCOMPARE(bench.meter.Ct(), std::uint16_t{5});
        QCOMPARE(bench.meter.Wiring(), std::uint8_t{3});
        bench.VerifyPollingResumed();
    }

    // The status strip shows what the last poll read of the meter's settings, so a setting
    // is seen to take without opening dialog 131 again; edit 1057 keeps its text. It is
    // greyed while the measurements are stale.
    void stripShowsTheSettingsAsPolled() {
        CommandBench bench;
        const auto* shown =
            bench.window.Views().Strip()->findChild<QLabel*>(QStringLiteral("statusMeterSettings"));
        QVERIFY(shown->isHidden());
        const QString summary = bench.window.GetDlgItemText(IDC_PORT_SUMMARY);
        // Polling, with the bench's long period: the ticks are the test's.
        bench.window.SetTimer(1, kBenchPollInterval);
        const auto tick = [&bench] {
            bench.window.OnTimer(1);
            QCoreApplication::processEvents();
        };
        tick();
        QVERIFY(!shown->isHidden());
        QCOMPARE(shown->text(), QStringLiteral("PT 1 · CT 1 · 3相4线(非平衡)"));
        QVERIFY(shown->isEnabled());
        bench.script.Then(
            Answer({.texts = {{IDC_PT, QStringLiteral("100")}, {IDC_CT, QStringLiteral("60")}},
                    .clicks = {IDC_WIRING_0 + 3}}));
        bench.script.AnswerBox();
        bench.Run(&CMeterMonitorDlg::OnMeterSettings);
        QVERIFY(bench.script.Done());
        // Not before a poll has read them.
        QCOMPARE(shown->text(), QStringLiteral("PT 1 · CT 1 · 3相4线(非平衡)"));
        tick();
        QCOMPARE(shown->text(), QStringLiteral("PT 100 · CT 60 · 3相3线(平衡)"));
        QCOMPARE(bench.window.GetDlgItemText(IDC_PORT_SUMMARY), summary);
        UseMeter(bench.backend, nullptr);
        tick();
        tick();
        QCOMPARE(shown->text(), QStringLiteral("PT 100 · CT 60 · 3相3线(平衡)"));
        QVERIFY(!shown->isEnabled());
        UseMeter(bench.backend, &bench.meter);
        tick();
        QVERIFY(shown->isEnabled());
    }
};

MM_QTEST_MAIN(ConfigMeterSettingsTest, Language::Chinese)
#include "config_metersettings_test.moc"
