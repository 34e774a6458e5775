// SPDX-License-Identifier: GPL-3.0-or-later
// The wiring check window on the fake line and the virtual clock, the meter model wired with
// its faults: the rows of the checks of the meter's mode with their verdicts and advice, the
// diagram's suspect phases, and the readings it takes while it is shown.

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <set>
#include <tuple>

#include "cli/commands/Commands.h"
#include "cli/options/CliOptions.h"
#include "cli/session/MeterSamples.h"
#include "cli/session/MeterSession.h"
#include "meter/MeterMap.h"
#include "meter/WiringCheck.h"
#include "monitor/MonitorViews.h"
#include "monitor/wiring/WiringDiagram.h"
#include "monitor/wiring/WiringWindow.h"
#include "res/Texts.h"
#include "sim/WiringFaults.h"
#include "tests/support/MeterLine.h"
#include "tests/support/MonitorBench.h"
#include "tests/support/QtTestMain.h"
#include "ui/SettingsStore.h"
#include "words/WiringWords.h"

namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The meter wired for `mode` with `faults`, polling, the wiring window opened from its menu.
struct WiringBench : MonitorBench {
    explicit WiringBench(const char* mode = "3p4w-unbalanced",
                         const std::vector<const char*>& faults = {}) {
        meter.SetRegister(meter::kSystemBlock + meter::kSysWiring, *meter::WiringCodeOfName(mode));
        WiringFaults wiring;
        for (const char* fault : faults) {
            AddWiringFault(fault, &wiring);
        }
        meter.SetWiringFaults(wiring);
        Open();
        window.OnRunStop();
        window.SetTimer(1, 3'600'000);
        window.show();
        window.findChild<QAction*>(QStringLiteral("actionWiring"))->trigger();
    }

    WiringWindow& View() { return *window.Views().Wiring(); }

    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            window.OnTimer(1);
        }
        QCoreApplication::processEvents();
    }

    QString Cell(int row, int column) { return View().Table()->item(row, column)->text(); }

    // The rows of a check, by its text.
    QList<int> RowsOf(const char* check) {
        QList<int> rows;
        for (int r = 0; r < View().Table()->rowCount(); ++r) {
            if (Cell(r, WiringWindow::Check) == Utf8(check)) {
                rows << r;
            }
        }
        return rows;
    }

    QSet<QString> Verdicts() {
        QSet<QString> verdicts;
        for (int r = 0; r < View().Table()->rowCount(); ++r) {
            verdicts << Cell(r, WiringWindow::Verdict);
        }
        return verdicts;
    }

    QLabel* Old() { return View().findChild<QLabel*>(QStringLiteral("wiringOld")); }

    QStringList Suspects() {
        QStringList suspects;
        for (const DiagramPhase& p : View().Diagram()->Model().phases) {
            if (p.suspect) {
                suspects << QString::fromStdString(p.label);
            }
        }
        return suspects;
    }
};

}  // namespace

// What a report says, check by check: the worst verdict and the phase its advice names.
std::set<std::tuple<std::string, std::string, std::string>> Said(const meter::WiringReport& r) {
    std::set<std::tuple<std::string, std::string, std::string>> said;
    for (const meter::WiringFinding& f : r.findings) {
        if (f.verdict == r.VerdictOf(f.check)) {
            said.insert({KeyOf(f.check), KeyOf(f.verdict), KeyOf(f.suspect)});
        }
    }
    return said;
}

class WiringWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Each case starts from the choices of a first run.
    void init() { ForgetSettings(); }
    void cleanup() { ForgetSettings(); }

    void opensBesideTheMainWindowAndWaitsForReadings() {
        WiringBench bench;
        WiringWindow& view = bench.View();
        QVERIFY(view.isVisible());
        QVERIFY(!view.isModal());
        QVERIFY(view.isWindow());
        QCOMPARE(view.parentWidget(), &bench.window);
        QCOMPARE(view.windowTitle(), Utf8(texts::kWiringTitle));
        QCOMPARE(view.Table()->rowCount(), 0);
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("wiringSummary"))->text(),
                 Utf8(texts::kWiringWaiting));
        bench.Ticks(1);
        QCOMPARE(view.Readings(), std::size_t{1});
        QVERIFY(view.Table()->rowCount() > 0);
        QVERIFY(view.findChild<QLabel*>(QStringLiteral("wiringSummary"))
                    ->text()
                    .startsWith(QStringLiteral("3相4线(非平衡)，一次读数，负荷 ")));
        bench.Ticks(1);
        QVERIFY(view.findChild<QLabel*>(QStringLiteral("wiringSummary"))
                    ->text()
                    .contains(QStringLiteral("最近 2 次读数的中位数")));
    }

    void aReversedCtIsAFaultOnThePolarityRowWithItsPhaseMarked() {
        WiringBench bench("3p4w-unbalanced", {"ctreversed:B"});
        bench.Ticks(5);
        QCOMPARE(bench.View().Readings(), std::size_t{5});
        const QList<int> rows = bench.RowsOf("CT极性");
        QCOMPARE(rows.size(), 1);
        const int row = rows.front();
        QCOMPARE(bench.Cell(row, WiringWindow::Verdict), QStringLiteral("异常"));
        QCOMPARE(bench.Cell(row, WiringWindow::Subject), QStringLiteral("B"));
        QCOMPARE(bench.Cell(row, WiringWindow::Advice), QStringLiteral("B相CT接反（S1/S2对调）"));
        QVERIFY(bench.Cell(row, WiringWindow::Measured).startsWith(u'-'));
        QCOMPARE(bench.Cell(row, WiringWindow::Limit), QStringLiteral(">= 0.0 W"));
        QCOMPARE(bench.View().Table()->item(row, WiringWindow::Verdict)->background().color(),
                 VerdictColour(meter::Verdict::Fault));
        // Only that row is flagged.
        int flagged = 0;
        for (int r = 0; r < bench.View().Table()->rowCount(); ++r) {
            const QString verdict = bench.Cell(r, WiringWindow::Verdict);
            flagged += verdict != Utf8(texts::kNormal) ? 1 : 0;
        }
        QCOMPARE(flagged, 1);
        QCOMPARE(bench.Suspects(), QStringList{QStringLiteral("B")});
        const DiagramPhase& b = bench.View().Diagram()->Model().phases[1];
        QCOMPARE(b.verdict, std::optional(meter::Verdict::Fault));
        QCOMPARE(QString::fromStdString(b.note), Utf8(texts::kWiringSuspect));
        QVERIFY(QString::fromStdString(b.watts).startsWith(u'-'));
        QCOMPARE(bench.View().findChild<QLabel*>(QStringLiteral("wiringResult"))->text(),
                 QStringLiteral("结论：异常"));
    }

    void swappedCtsMarkBothPhases() {
        WiringBench bench("3p4w-unbalanced", {"ctswap:AB"});
        bench.Ticks(3);
        const QList<int> rows = bench.RowsOf("电流错相");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(bench.Cell(rows.front(), WiringWindow::Verdict), QStringLiteral("异常"));
        QCOMPARE(bench.Cell(rows.front(), WiringWindow::Advice),
                 QStringLiteral("A、B相CT对调（或接错相）"));
        QCOMPARE(bench.Suspects(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    }

    // A clean site in each mode: only the checks of the mode, all 正常 or 无法判断, nothing marked;
    // what the mode does not measure is drawn as such.
    void aCleanSitePassesInEachMode_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("unmeasured");
        QTest::newRow("3p4w-unbalanced") << "3p4w-unbalanced" << QStringList{};
        QTest::newRow("3p4w-balanced") << "3p4w-balanced" << QStringList{"B", "C"};
        QTest::newRow("3p3w-unbalanced") << "3p3w-unbalanced" << QStringList{"B"};
        QTest::newRow("1p2w") << "1p2w" << QStringList{"B", "C"};
        QTest::newRow("1p3w") << "1p3w" << QStringList{"C"};
    }

    void aCleanSitePassesInEachMode() {
        QFETCH(QString, mode);
        QFETCH(QStringList, unmeasured);
        const QByteArray name = mode.toLatin1();
        WiringBench bench(name.constData());
        bench.Ticks(5);
        const QSet<QString> allowed = {Utf8(texts::kNormal), QStringLiteral("无法判断")};
        QVERIFY2(bench.Verdicts().subtract(allowed).isEmpty(),
                 qPrintable(QStringList(bench.Verdicts().values()).join(u' ')));
        QVERIFY(bench.Verdicts().contains(Utf8(texts::kNormal)));
        QCOMPARE(bench.Suspects(), QStringList{});
        // Each check of the mode has its rows, and no other check has any.
        const meter::WiringMode wiring =
            *meter::WiringModeOfCode(*meter::WiringCodeOfName(name.constData()));
        std::set<meter::WiringCheck> shown;
        for (const meter::WiringFinding& f : bench.View().Report().findings) {
            shown.insert(f.check);
        }
        const std::vector<meter::WiringCheck> checks = meter::ChecksOfMode(wiring);
        QCOMPARE(shown, std::set<meter::WiringCheck>(checks.begin(), checks.end()));
        QCOMPARE(bench.View().Table()->rowCount(),
                 static_cast<int>(bench.View().Report().findings.size()));
        QStringList notMeasured;
        for (const DiagramPhase& p : bench.View().Diagram()->Model().phases) {
            if (!p.measured) {
                notMeasured << QString::fromStdString(p.label);
                QCOMPARE(QString::fromStdString(p.note), Utf8(texts::kWiringNotMeasured));
                QVERIFY(!p.verdict);
            }
        }
        QCOMPARE(notMeasured, unmeasured);
    }

    void aResultGoesOldWhenTheMeterStopsAnsweringOrPollingStops();
    void theChoicesJudgeAndAreRemembered();
    void theWindowAndMeterctlSayTheSame_data();
    void theWindowAndMeterctlSayTheSame();

    // Closed, it keeps the readings but judges nothing; shown again, it judges the newest. A
    // reading at another PT starts the median afresh.
    void judgesWhileShownAndStartsAfreshAtOtherSettings() {
        WiringBench bench("3p4w-unbalanced", {"ctreversed:B"});
        bench.Ticks(2);
        WiringWindow& view = bench.View();
        view.close();
        bench.meter.SetWiringFaults({});
        bench.Ticks(3);
        QCOMPARE(view.Readings(), std::size_t{5});
        QCOMPARE(view.Report().VerdictOf(meter::WiringCheck::CtPolarity),
                 std::optional(meter::Verdict::Fault));
        bench.window.Views().OpenWiring();
        QCOMPARE(view.Report().VerdictOf(meter::WiringCheck::CtPolarity),
                 std::optional(meter::Verdict::Ok));
        bench.meter.SetRegister(meter::kSystemBlock + meter::kSysPt, 2);
        bench.Ticks(1);
        QCOMPARE(view.Readings(), std::size_t{1});
    }
};

void WiringWindowTest::aResultGoesOldWhenTheMeterStopsAnsweringOrPollingStops() {
    WiringBench bench("3p4w-unbalanced", {"ctreversed:B"});
    bench.Ticks(3);
    WiringWindow& view = bench.View();
    QCOMPARE(view.CurrentFreshness(), WiringWindow::Freshness::Fresh);
    QVERIFY(bench.Old()->isHidden());
    QVERIFY(view.Table()->isEnabled());
    // One tick without a reply is not yet old, as the boxes are not.
    UseMeter(bench.backend, nullptr);
    bench.Ticks(1);
    QCOMPARE(view.CurrentFreshness(), WiringWindow::Freshness::Fresh);
    bench.Ticks(1);
    QCOMPARE(view.CurrentFreshness(), WiringWindow::Freshness::MeterSilent);
    QVERIFY(bench.Old()->isVisible());
    QVERIFY(bench.Old()->text().startsWith(QStringLiteral("旧结果：仪表不再应答，最后读数于 ")));
    QVERIFY(!view.Table()->isEnabled());
    const QList<int> polarity = bench.RowsOf("CT极性");
    QCOMPARE(view.Table()->item(polarity.front(), WiringWindow::Verdict)->background().color(),
             VerdictColour(std::nullopt));
    // The result is kept as it was, greyed, not thrown away.
    QCOMPARE(view.Report().VerdictOf(meter::WiringCheck::CtPolarity),
             std::optional(meter::Verdict::Fault));
    QCOMPARE(view.findChild<QLabel*>(QStringLiteral("wiringResult"))->text(),
             QStringLiteral("结论：异常"));
    // A reply again: fresh.
    UseMeter(bench.backend, &bench.meter);
    bench.Ticks(1);
    QCOMPARE(view.CurrentFreshness(), WiringWindow::Freshness::Fresh);
    QVERIFY(bench.Old()->isHidden());
    QVERIFY(view.Table()->isEnabled());
    QCOMPARE(view.Table()->item(polarity.front(), WiringWindow::Verdict)->background().color(),
             VerdictColour(meter::Verdict::Fault));
    // Polling stopped.
    bench.window.OnRunStop();
    QCoreApplication::processEvents();
    QCOMPARE(view.CurrentFreshness(), WiringWindow::Freshness::PollingStopped);
    QVERIFY(bench.Old()->text().startsWith(QStringLiteral("旧结果：轮询已停止，最后读数于 ")));
    QVERIFY(!view.Table()->isEnabled());
}

// The rated secondary and the nominal are the window's own fields, judged by at once and
// remembered for the next window; a nominal meterctl would refuse counts as none.
void WiringWindowTest::theChoicesJudgeAndAreRemembered() {
    {
        WiringBench bench;
        bench.Ticks(2);
        auto* nominal = bench.View().findChild<QLineEdit*>(QStringLiteral("wiringNominal"));
        auto* secondary = bench.View().findChild<QComboBox*>(QStringLiteral("wiringCtSecondary"));
        QCOMPARE(secondary->currentText(), QStringLiteral("5 A"));
        QVERIFY(nominal->text().isEmpty());
        QCOMPARE(bench.View().Report().VerdictOf(meter::WiringCheck::PtRatio),
                 std::optional(meter::Verdict::Ok));
        // The simulated site's 230 V is no 10 kV one.
        nominal->setText(QStringLiteral("10"));
        QCOMPARE(bench.View().Report().nominalVolts, 10000.0);
        QCOMPARE(bench.View().Report().VerdictOf(meter::WiringCheck::PtRatio),
                 std::optional(meter::Verdict::Fault));
        QVERIFY(bench.View()
                    .findChild<QLabel*>(QStringLiteral("wiringSummary"))
                    ->text()
                    .contains(QStringLiteral("PT对照标称电压 10 kV")));
        nominal->setText(QStringLiteral("2000"));
        QVERIFY(!nominal->toolTip().isEmpty());
        QCOMPARE(bench.View().Report().nominalVolts, 0.0);
        nominal->setText(QStringLiteral("0.4"));
        QVERIFY(nominal->toolTip().isEmpty());
        // Its 4 A a phase are 4 x a 1 A CT's rating: a CT setting to look at.
        secondary->setCurrentIndex(secondary->findText(QStringLiteral("1 A")));
        QCOMPARE(bench.View().Report().ctRatedSecondaryAmps, 1.0);
        QCOMPARE(bench.View().Report().VerdictOf(meter::WiringCheck::CtRatio),
                 std::optional(meter::Verdict::Fault));
    }
    WiringBench again;
    again.Ticks(1);
    QCOMPARE(again.View().findChild<QLineEdit*>(QStringLiteral("wiringNominal"))->text(),
             QStringLiteral("0.4"));
    QCOMPARE(again.View().findChild<QComboBox*>(QStringLiteral("wiringCtSecondary"))->currentText(),
             QStringLiteral("1 A"));
    QCOMPARE(again.View().Report().nominalVolts, 400.0);
    QCOMPARE(again.View().Report().ctRatedSecondaryAmps, 1.0);
}

// The same site through the window and through meterctl check, at the same choices: the same
// verdict on every check, pointing at the same phase.
void WiringWindowTest::theWindowAndMeterctlSayTheSame_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("clean") << "3p4w-unbalanced" << QStringList{} << QStringList{};
    QTest::newRow("ctreversed:B") << "3p4w-unbalanced" << QStringList{"ctreversed:B"}
                                  << QStringList{};
    QTest::newRow("ctswap:AB, 1 A CTs")
        << "3p4w-unbalanced" << QStringList{"ctswap:AB"} << QStringList{"--ct-secondary", "1"};
    QTest::newRow("ptlow, nominal 10 kV")
        << "3p4w-unbalanced" << QStringList{"ptlow"} << QStringList{"--nominal", "10"};
    QTest::newRow("3p3w ctreversed:C")
        << "3p3w-unbalanced" << QStringList{"ctreversed:C"} << QStringList{};
    QTest::newRow("3p3w vreversed:A")
        << "3p3w-unbalanced" << QStringList{"vreversed:A"} << QStringList{"--nominal", "0.4"};
    QTest::newRow("lightload") << "3p4w-unbalanced" << QStringList{"lightload"} << QStringList{};
}

void WiringWindowTest::theWindowAndMeterctlSayTheSame() {
    QFETCH(QString, mode);
    QFETCH(QStringList, faults);
    QFETCH(QStringList, options);
    std::vector<std::string> args = {"check"};
    for (const QString& option : options) {
        args.push_back(option.toStdString());
    }
    const cli::ParseOutcome parsed = cli::ParseCommandLine(args);
    QCOMPARE(int(parsed.kind), int(cli::ParseOutcome::Kind::Run));
    // The window's fields set as the options are.
    StoredWiringChoices choices;
    choices.ratedSecondaryAmps = static_cast<int>(parsed.options.ctSecondary);
    const int nominal = static_cast<int>(options.indexOf(QStringLiteral("--nominal")));
    if (nominal >= 0) {
        choices.nominalKv = options[nominal + 1];
    }
    SettingsStore().SetWiringChoices(choices);

    const QByteArray name = mode.toLatin1();
    std::vector<QByteArray> faultNames;
    for (const QString& fault : faults) {
        faultNames.push_back(fault.toLatin1());
    }
    std::vector<const char*> faultTexts;
    for (const QByteArray& fault : faultNames) {
        faultTexts.push_back(fault.constData());
    }
    WiringBench bench(name.constData(), faultTexts);
    bench.Ticks(5);

    // meterctl on a line of its own to the same meter.
    VirtualClock clock;
    FakeSerialBackend line(clock);
    UseMeter(line, &bench.meter);
    cli::MeterSession session(line, clock);
    QVERIFY(!session.Open("/dev/ttyFAKE", 9600, 0).has_value());
    const cli::MeterSamples samples = cli::TakeSamples(parsed.options, session, 1);
    QCOMPARE(samples.readings.size(), std::size_t{5});
    const meter::WiringReport meterctl = cli::CheckSamples(parsed.options, samples.readings);

    const meter::WiringReport& window = bench.View().Report();
    QCOMPARE(window.nominalVolts, meterctl.nominalVolts);
    QCOMPARE(window.ctRatedSecondaryAmps, meterctl.ctRatedSecondaryAmps);
    QCOMPARE(window.Worst(), meterctl.Worst());
    QVERIFY(!Said(window).empty());
    QVERIFY(Said(window) == Said(meterctl));
}

MM_QTEST_MAIN(WiringWindowTest, Language::Chinese)
#include "monitor_wiring_test.moc"
