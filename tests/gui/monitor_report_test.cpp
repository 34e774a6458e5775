// SPDX-License-Identifier: GPL-3.0-or-later
// 记录 → 调试报告 on the fake line and the virtual clock: the dialog's fields, remembered for
// the next report; the PDF's text in Chinese and in English with every part of the report
// (the settings, the last reading with its time, the wiring check, the journal's writes since
// the program started, the strip's counts); the journal's rows in the 调试记录 view's words;
// no frame sent for it; a report before anything
// was polled; a bad name and a file that cannot be written.

#include <QAction>
#include <QDateTimeEdit>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <string>

#include "cli/texts/ReportWords.h"
#include "core/Journal.h"
#include "link/CFormat.h"
#include "monitor/MonitorViews.h"
#include "monitor/journal/JournalRows.h"
#include "monitor/report/ReportDialog.h"
#include "monitor/report/ReportTexts.h"
#include "res/Texts.h"
#include "tests/support/MonitorBench.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/ReportText.h"
#include "ui/SettingsStore.h"
#include "words/ReasonWords.h"

namespace {

std::string Tr8(const char* source) {
    return TrText(source);
}

// A write of CT 5 as the journal keeps it, at `when`.
JournalWrite CtWrite(std::chrono::system_clock::time_point when) {
    JournalWrite w;
    w.time = when;
    w.port = "/dev/ttyUSB0";
    w.line = "9600,N,8,2";
    w.address = 1;
    w.kind = "ct";
    w.value = {"5", true};
    w.frame = {0x01, 0x06, 0x00, 0x03, 0x00, 0x05, 0x00, 0x00};
    w.confirmed = true;
    meter::SettingsBlock before;
    before.address = 1;
    before.pt = 1;
    before.ct = 1;
    meter::SettingsBlock after = before;
    after.ct = 5;
    w.before = before;
    w.after = after;
    return w;
}

struct ReportBench : MonitorBench {
    void Poll(int ticks) {
        Open();
        window.OnRunStop();
        window.SetTimer(1, 3'600'000);
        for (int i = 0; i < ticks; ++i) {
            window.OnTimer(1);
        }
        QCoreApplication::processEvents();
    }

    // Through the menu and the dialog: the fields when given (else those it shows), the file.
    void MakeReport(const QString& path, const QStringList& fields = {},
                    QStringList* shown = nullptr) {
        script.Then([=](QWidget* w) {
            auto* dialog = qobject_cast<ReportDialog*>(w);
            QVERIFY(dialog != nullptr);
            const char* names[] = {"reportSite", "reportMeter", "reportEngineer"};
            for (int i = 0; i < 3; ++i) {
                auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(names[i]));
                if (shown != nullptr) {
                    shown->append(edit->text());
                }
                if (!fields.isEmpty()) {
                    edit->setText(fields[i]);
                }
            }
            QVERIFY(
                dialog->findChild<QRadioButton*>(QStringLiteral("reportSinceStart"))->isChecked());
            dialog->findChild<QLineEdit*>(QStringLiteral("reportPath"))->setText(path);
            dialog->accept();
        });
        script.Start();
        window.findChild<QAction*>(QStringLiteral("actionReport"))->trigger();
        QVERIFY(script.Done());
    }
};

void ExpectTexts(const std::string& text, const std::vector<std::string>& wanted) {
    const std::string squeezed = Squeezed(text);
    for (const std::string& want : wanted) {
        QVERIFY2(squeezed.find(Squeezed(want)) != std::string::npos,
                 qPrintable(QString::fromStdString(want + "\n---\n" + text)));
    }
}

}  // namespace

class MonitorReportTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_data;

private slots:
    void initTestCase() {
        QVERIFY(m_data.isValid());
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
    }

    void init() {
        ForgetSettings();
        QFile::remove(QString::fromStdString(JournalPathOfEnvironment()));
    }

    void theReportInChineseAndEnglish() {
        if (!HavePdfToText()) {
            QSKIP("pdftotext (poppler-utils) is missing: the PDF's text is not read");
        }
        ReportBench bench;
        Journal journal(JournalPathOfEnvironment(), "metermonitor");
        const auto now = std::chrono::system_clock::now();
        // Before the program started: not in a report since then.
        const std::string old = journal.Append(CtWrite(now - std::chrono::hours(2))).id;
        const std::string written = journal.Append(CtWrite(now)).id;
        bench.Poll(3);
        const std::size_t sent = bench.backend.Sent().size();

        const QString pdf = m_data.filePath(QStringLiteral("report.pdf"));
        bench.MakeReport(
            pdf, {QStringLiteral("一号站"), QStringLiteral("M-17"), QStringLiteral("张工")});
        // Made from what the window polled: nothing went out for it.
        QCOMPARE(bench.backend.Sent().size(), sent);
        const std::string chinese = PdfText(pdf.toStdString());
        ExpectTexts(chinese, {Tr8(texts::kReportTitle),
                              Tr8(texts::kReportRecord),
                              Tr8(texts::kReportSite),
                              "一号站",
                              Tr8(texts::kReportMeter),
                              "M-17",
                              Tr8(texts::kReportEngineer),
                              "张工",
                              Tr8(texts::kReportMade),
                              Tr8(texts::kReportPort),
                              Tr8(texts::kReportLine),
                              "9600,N,8,2",
                              Tr8(texts::kReportSettings),
                              Tr8(texts::kReportWiringMode),
                              "0 (3相4线(非平衡))",
                              Tr8(texts::kReportAccuracy),
                              "0.5级",
                              Tr8(texts::kReportParity),
                              "无校验",
                              Tr8(texts::kReportReading),
                              "读数时间：",
                              "A相电压",
                              "CA线电压",
                              "频率",
                              "正向有功电能",
                              "Hz",
                              Tr8(texts::kWiringTitle),
                              "缺相",
                              "PT变比",
                              "CT极性",
                              "电流错相",
                              "正常",
                              "结论：正常",
                              Tr8(texts::kReportJournal),
                              written,
                              "metermonitor",
                              "CT 变比 5",
                              "已确认",
                              "CT 1 → 5",
                              Tr8(texts::kReportStatistics),
                              "轮询次数：3",
                              "失败：0",
                              "失败率：0.0%"});
        QVERIFY(Squeezed(chinese).find(old) == std::string::npos);
        QCOMPARE(bench.window.Views().Status().Polls(), 3LL);

        // English: the same report in the window's translation, whose headings and labels
        // are meterctl's; the fields as the last report left them.
        QVERIFY(UseLanguage(Language::English));
        const report::ReportWords window = WindowReportWords(TrText);
        const report::ReportWords meterctl = cli::MeterctlReportWords();
        for (const auto member :
             {&report::ReportWords::title, &report::ReportWords::recordHeading,
              &report::ReportWords::site, &report::ReportWords::meter,
              &report::ReportWords::engineer, &report::ReportWords::made,
              &report::ReportWords::port, &report::ReportWords::line, &report::ReportWords::address,
              &report::ReportWords::settingsHeading, &report::ReportWords::readingHeading,
              &report::ReportWords::quantityColumn, &report::ReportWords::valueColumn,
              &report::ReportWords::wiringHeading, &report::ReportWords::journalHeading,
              &report::ReportWords::journalEmpty, &report::ReportWords::statisticsHeading}) {
            QCOMPARE(QString::fromStdString(window.*member),
                     QString::fromStdString(meterctl.*member));
        }
        QCOMPARE(window.readingTime("T", 1), meterctl.readingTime("T", 1));
        QCOMPARE(window.journalScope("T"), meterctl.journalScope("T"));
        QVERIFY(window.statistics(8, 1) == meterctl.statistics(8, 1));

        const QString english = m_data.filePath(QStringLiteral("report-en.pdf"));
        QStringList shown;
        bench.MakeReport(english, {}, &shown);
        QVERIFY(UseLanguage(Language::Chinese));
        QCOMPARE(shown, (QStringList{QStringLiteral("一号站"), QStringLiteral("M-17"),
                                     QStringLiteral("张工")}));
        ExpectTexts(PdfText(english.toStdString()), {"Commissioning report",
                                                     "Record",
                                                     "Site",
                                                     "一号站",
                                                     "Meter",
                                                     "M-17",
                                                     "Engineer",
                                                     "张工",
                                                     "Settings",
                                                     "Wiring",
                                                     "3-phase 4-wire (unbalanced)",
                                                     "Class 0.5",
                                                     "Reading",
                                                     "Read at",
                                                     "Wiring check",
                                                     "Missing phase",
                                                     "PT ratio",
                                                     "Normal",
                                                     "Result: Normal",
                                                     "Journal",
                                                     written,
                                                     "CT ratio 5",
                                                     "confirmed",
                                                     "CT 1 → 5",
                                                     "Line statistics",
                                                     "Polls: 3",
                                                     "Failed: 0",
                                                     "Failure rate: 0.0%"});
    }

    // The report's journal rows are the 调试记录 view's, oldest first, a refusal in the
    // window's words for its reason rather than the journal's key.
    void theJournalInTheViewsWords() {
        JournalEntry refused;
        refused.id = "w1";
        refused.time = "2024-05-01T14:03:27.125+08:00";
        refused.program = "metermonitor";
        refused.port = "/dev/ttyUSB0";
        refused.line = "9600,N,8,2";
        refused.address = 1;
        refused.kind = "pt";
        refused.value = "100";
        refused.reason = "no_reply";
        JournalEntry excepted = refused;
        excepted.id = "w2";
        excepted.reason = "exception";
        excepted.exceptionCode = 2;
        JournalEntry confirmed = refused;
        confirmed.id = "w3";
        confirmed.reason.clear();
        confirmed.confirmed = true;
        confirmed.before = {{"pt", "1"}};
        JournalEntry polled;
        polled.followUp = true;
        polled.id = "f3";
        polled.follows = "w3";
        polled.time = "2024-05-01T14:03:28.000+08:00";
        polled.program = "metermonitor";
        polled.confirmed = true;
        polled.after = {{"pt", "100"}};
        JournalContents contents;
        contents.entries = {refused, excepted, confirmed, polled};
        const std::vector<const JournalEntry*> entries = {
            &contents.entries[0], &contents.entries[1], &contents.entries[2], &contents.entries[3]};

        for (const Language language : {Language::Chinese, Language::English}) {
            QVERIFY(UseLanguage(language));
            const report::Table table = WindowReportWords(TrText).journalTable(entries);
            const JournalTable view = JournalTableOf(contents, TrText);
            QCOMPARE(table.rows.size(), std::size_t{3});
            QCOMPARE(view.rows.size(), std::size_t{3});
            const std::vector<std::string> headings = JournalColumnTexts(TrText);
            for (std::size_t c = 0; c < headings.size(); ++c) {
                QCOMPARE(table.columns[c], headings[c]);
            }
            for (std::size_t r = 0; r < 3; ++r) {
                const JournalRow& shown = view.rows[2 - r];
                const std::vector<report::Cell>& row = table.rows[r];
                const std::string texts[] = {shown.time,    shown.program, shown.port,
                                             shown.address, shown.asked,   shown.confirmed,
                                             shown.change,  shown.id};
                for (std::size_t c = 0; c < std::size(texts); ++c) {
                    QCOMPARE(row[c].text, texts[c]);
                }
            }
            QCOMPARE(table.rows[0][5].text, FailureShortText({FailureReason::NoReply}, TrText));
            QCOMPARE(table.rows[0][5].tone, report::Tone::Fault);
            QVERIFY2(table.rows[1][5].text.find('2') != std::string::npos,
                     table.rows[1][5].text.c_str());
            QCOMPARE(table.rows[2][5].text, TrText("已确认"));
            QCOMPARE(table.rows[2][5].tone, report::Tone::None);
            QCOMPARE(table.rows[2][6].text,
                     CFormat(TrText(texts::kJournalFieldChange).c_str(),
                             TrText(texts::kJournalFieldPt).c_str(), "1", "100"));
        }
        QVERIFY(UseLanguage(Language::Chinese));
    }

    // The report's wiring check judges by the wiring window's choices, and says so.
    void theReportJudgesByTheWiringWindowsChoices() {
        SettingsStore().SetWiringChoices({1, QStringLiteral("10")});
        ReportBench bench;
        bench.Poll(2);
        const QString html = m_data.filePath(QStringLiteral("choices.html"));
        bench.MakeReport(html);
        const std::string text = HtmlText(html.toStdString());
        // The simulated site's 230 V is no 10 kV one, and its 4 A overload a 1 A CT.
        ExpectTexts(text, {"PT对照标称电压 10 kV，CT额定二次 1 A", "结论：异常"});
    }

    void beforeAnyPollTheReportSaysSo() {
        ReportBench bench;
        bench.Open();
        const QString html = m_data.filePath(QStringLiteral("empty.html"));
        bench.MakeReport(html, {QStringLiteral("Depot"), QString(), QString()});
        const std::string text = HtmlText(html.toStdString());
        ExpectTexts(text, {"Depot", Tr8(texts::kReportNothingPolled), "轮询次数：0",
                           Tr8(texts::kReportJournalEmpty)});
        // An empty field shows as not given.
        ExpectTexts(text, {Tr8(texts::kReportEngineer) + Tr8(texts::kTrendNoValue)});
    }

    void aBadNameOrAFileThatCannotBeWrittenIsSaid() {
        ReportBench bench;
        bench.Poll(1);
        const struct {
            QString path;
            std::string says;
        } rows[] = {
            {m_data.filePath(QStringLiteral("report.txt")), "须以 .pdf 或 .html 结尾"},
            {m_data.filePath(QStringLiteral("no-such-folder/report.pdf")),
             Tr8(texts::kFileNoFolder)},
        };
        for (const auto& row : rows) {
            ModalScript script;
            script.AnswerBox();
            script.Start();
            ReportRequest request;
            request.path = row.path;
            QVERIFY(!bench.window.Views().WriteReport(request));
            QVERIFY(script.Done());
            QCOMPARE(script.Texts().size(), 1);
            QVERIFY2(script.Texts()[0].contains(QString::fromStdString(row.says)) ||
                         Squeezed(script.Texts()[0].toStdString()).find(Squeezed(row.says)) !=
                             std::string::npos,
                     qPrintable(script.Texts()[0]));
            QVERIFY(!QFile::exists(row.path));
        }
    }
};

MM_QTEST_MAIN(MonitorReportTest, Language::Chinese)

#include "monitor_report_test.moc"
