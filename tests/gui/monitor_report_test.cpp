// SPDX-License-Identifier: GPL-3.0-or-later
// 记录 → 调试报告 on the fake line and the virtual clock: the dialog's fields, remembered for
// the next report; the certificate's text in Chinese and in English (the verdict, the record
// and nameplate, the reading in SI units, the signatures, the wiring check, this meter's
// writes since the program started, the strip's counts), the same document meterctl makes of
// the same facts; the box that says where it went; the day's certificate numbers; no frame
// sent for it; a report before anything was polled; a bad name and a file that cannot be
// written.

#include <QAction>
#include <QDateTimeEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>

#include "core/Journal.h"
#include "link/CFormat.h"
#include "link/PortNames.h"
#include "monitor/MonitorViews.h"
#include "monitor/report/ReportDialog.h"
#include "report/ReportBuilder.h"
#include "report/ReportHtml.h"
#include "res/ReportTexts.h"
#include "res/Texts.h"
#include "tests/support/MonitorBench.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/ReportText.h"
#include "ui/SettingsStore.h"
#include "words/English.h"
#include "words/JournalRows.h"
#include "words/ReasonWords.h"

namespace {

std::string Tr8(const char* source) {
    return TrText(source);
}

// A write of CT 5 as the journal keeps it, at `when`, to `port`.
JournalWrite CtWrite(std::chrono::system_clock::time_point when, const std::string& port) {
    JournalWrite w;
    w.time = when;
    w.port = port;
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

const QStringList kFields = {QStringLiteral("一号站"), QStringLiteral("P2"),
                             QStringLiteral("M-17"),   QStringLiteral("Korvex"),
                             QStringLiteral("KX-3"),   QStringLiteral("SN 0042"),
                             QStringLiteral("张工"),   QStringLiteral("ACME Ltd")};

// With METERMONITOR_ARTIFACTS set, a picture of the widget there, named by the language.
void SaveArtifact(QWidget* widget, const char* name) {
    const QByteArray dir = qgetenv("METERMONITOR_ARTIFACTS");
    if (dir.isEmpty()) {
        return;
    }
    QDir().mkpath(QString::fromLocal8Bit(dir));
    const QString file =
        QDir(QString::fromLocal8Bit(dir))
            .filePath(QStringLiteral("%1-%2.png")
                          .arg(QString::fromLatin1(name),
                               Tr(texts::kReportTitle) == QString::fromUtf8(texts::kReportTitle)
                                   ? QStringLiteral("zh")
                                   : QStringLiteral("en")));
    QVERIFY2(widget->grab().save(file), qPrintable(file));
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

    // Through the menu and the dialog: the fields when given (else those it shows), the file;
    // then the box that says where it went, its text kept in `said`.
    void MakeReport(const QString& path, const QStringList& fields = {},
                    QStringList* shown = nullptr, QString* said = nullptr) {
        script.Then([=](QWidget* w) {
            auto* dialog = qobject_cast<ReportDialog*>(w);
            QVERIFY(dialog != nullptr);
            SaveArtifact(dialog, "report-dialog");
            for (std::size_t i = 0; i < ReportDialog::kFieldNames.size(); ++i) {
                auto* edit = dialog->findChild<QLineEdit*>(
                    QString::fromLatin1(ReportDialog::kFieldNames[i]));
                QVERIFY(edit != nullptr);
                if (shown != nullptr) {
                    shown->append(edit->text());
                }
                if (!fields.isEmpty()) {
                    edit->setText(fields[static_cast<int>(i)]);
                }
            }
            QVERIFY(
                dialog->findChild<QRadioButton*>(QStringLiteral("reportSinceStart"))->isChecked());
            dialog->findChild<QLineEdit*>(QStringLiteral("reportPath"))->setText(path);
            dialog->accept();
        });
        script.Then([=](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box != nullptr);
            if (said != nullptr) {
                *said = box->text();
            }
            SaveArtifact(box, "report-written");
            bool folder = false;
            for (QAbstractButton* button : box->buttons()) {
                folder = folder || button->text() == Tr(texts::kReportOpenFolder);
            }
            QVERIFY(folder);
            box->button(QMessageBox::Ok)->click();
        });
        script.Start();
        window.findChild<QAction*>(QStringLiteral("actionReport"))->trigger();
        QVERIFY(script.Done());
    }

    std::string Port() const { return PortDeviceName(1); }
};

void ExpectTexts(const std::string& text, const std::vector<std::string>& wanted) {
    const std::string squeezed = Squeezed(text);
    for (const std::string& want : wanted) {
        QVERIFY2(squeezed.find(Squeezed(want)) != std::string::npos,
                 qPrintable(QString::fromStdString(want + "\n---\n" + text)));
    }
}

std::string Today() {
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toStdString();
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
        QFile::remove(m_data.filePath(QStringLiteral("metermonitor/certificates.json")));
    }

    void theCertificateInChineseAndEnglish() {
        if (!HavePdfToText()) {
            QSKIP("pdftotext (poppler-utils) is missing: the PDF's text is not read");
        }
        ReportBench bench;
        Journal journal(JournalPathOfEnvironment(), "metermonitor");
        const auto now = std::chrono::system_clock::now();
        // Before the program started: not in a report since then; on another port: another
        // meter's.
        const std::string old =
            journal.Append(CtWrite(now - std::chrono::hours(2), bench.Port())).id;
        const std::string written = journal.Append(CtWrite(now, bench.Port())).id;
        const std::string elsewhere = journal.Append(CtWrite(now, "/dev/ttyUSB7")).id;
        bench.Poll(3);
        const std::size_t sent = bench.backend.Sent().size();

        const QString pdf = m_data.filePath(QStringLiteral("report.pdf"));
        QString said;
        bench.MakeReport(pdf, kFields, nullptr, &said);
        // Made from what the window polled: nothing went out for it.
        QCOMPARE(bench.backend.Sent().size(), sent);
        QVERIFY2(said.contains(pdf), qPrintable(said));
        const std::string number = "一号站-" + Today() + "-001";
        const std::string chinese = PdfText(pdf.toStdString());
        // The first page: the verdict before the record, the reading and the signatures.
        const std::string squeezed = Squeezed(chinese);
        const std::size_t verdict = squeezed.find(Squeezed("接线检查结论：正常"));
        const std::size_t site = squeezed.find(Squeezed(Tr8(texts::kReportSite) + "一号站"));
        QVERIFY2(verdict != std::string::npos && site != std::string::npos && verdict < site,
                 chinese.c_str());
        ExpectTexts(chinese,
                    {Tr8(texts::kReportCertificate), "证书编号：" + number, "全部", "项检查正常",
                     Tr8(texts::kReportSite), "一号站", Tr8(texts::kReportPanel), "P2",
                     Tr8(texts::kReportTag), "M-17", Tr8(texts::kReportMaker), "Korvex",
                     Tr8(texts::kReportModel), "KX-3", Tr8(texts::kReportSerial), "SN 0042",
                     Tr8(texts::kReportEngineer), "张工", Tr8(texts::kReportCustomer), "ACME Ltd",
                     Tr8(texts::kReportMade), Tr8(texts::kReportPort), bench.Port(),
                     Tr8(texts::kReportLine), "9600,N,8,2", Tr8(texts::kReportWiringMode),
                     "0 (3相4线(非平衡))", "时间均为当地时间（UTC", Tr8(texts::kReportReading),
                     "读数时间：", "A相电压", "CA线电压", "频率", "正向有功电能", "Hz",
                     Tr8(texts::kReportSignHeading), Tr8(texts::kReportSignName),
                     Tr8(texts::kReportSignature), Tr8(texts::kReportSignDate), "第 1 页，共 2 页",
                     "第 2 页，共 2 页",
                     // The details.
                     Tr8(texts::kWiringTitle), "缺相", "PT变比", "CT极性", "电流错相", "结论：正常",
                     Tr8(texts::kReportSettings), "0.5级", "无校验", Tr8(texts::kReportJournal),
                     "对地址 1 的仪表（" + bench.Port() + "）的写操作", written, "metermonitor",
                     "CT 变比 5", "已确认", "CT 1 → 5", Tr8(texts::kReportStatistics),
                     "轮询次数：3", "失败：0", "失败率：0.0%"});
        QVERIFY(squeezed.find(old) == std::string::npos);
        QVERIFY(squeezed.find(elsewhere) == std::string::npos);
        // Times to the second; the box spellings stay in the window.
        QVERIFY(!std::regex_search(chinese, std::regex(R"(\d\d:\d\d:\d\d\.\d)")));
        for (const char* box : {"KV", "KW", "KWh", "KVar", "Var "}) {
            QVERIFY2(chinese.find(box) == std::string::npos, box);
        }
        QCOMPARE(bench.window.Views().Status().Polls(), 3LL);

        // English: the same report in the window's translation, the fields as the last report
        // left them, the next number of the day.
        QVERIFY(UseLanguage(Language::English));
        const QString english = m_data.filePath(QStringLiteral("report-en.pdf"));
        QStringList shown;
        bench.MakeReport(english, {}, &shown);
        QVERIFY(UseLanguage(Language::Chinese));
        QCOMPARE(shown, kFields);
        ExpectTexts(PdfText(english.toStdString()), {"Commissioning certificate",
                                                     "Certificate no. 一号站-" + Today() + "-002",
                                                     "Wiring check: Normal",
                                                     "Site",
                                                     "Panel",
                                                     "Meter tag",
                                                     "M-17",
                                                     "Maker",
                                                     "Model",
                                                     "Serial number",
                                                     "SN 0042",
                                                     "Engineer",
                                                     "Customer",
                                                     "ACME Ltd",
                                                     "All times are local time (UTC",
                                                     "Reading",
                                                     "Read at",
                                                     "Phase A voltage",
                                                     "Acceptance",
                                                     "Signature",
                                                     "Date",
                                                     "Page 1 of 2",
                                                     "Missing phase",
                                                     "PT ratio",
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

    // The window's English is meterctl's: one builder, the same document from the same facts
    // through the window's translation and through the words library's.
    void theWindowsEnglishIsMeterctls() {
        report::ReportFacts facts;
        facts.fields = {"Depot", "P1", "F3", "Korvex", "KX-3", "42", "A. Chen", "ACME"};
        facts.number = "Depot-20250307-004";
        facts.madeMs = 1741356310000;
        facts.offsetSeconds = 3600;
        facts.port = "/dev/ttyUSB0";
        facts.line = "9600,N,8,2";
        facts.address = 1;
        meter::SettingsBlock settings;
        settings.pt = 100;
        settings.ct = 60;
        facts.reading = meter::BuildReading(
            settings, MeasurementData({22010, 38020, 12345, 0, 500, 9876, 65236, 1100}).data(),
            meter::kPowerScaleAfterSettingsRead);
        facts.checked = facts.reading;
        facts.checkedReadings = 1;
        facts.readingMs = facts.madeMs;
        facts.polls = 8;
        facts.failedPolls = 1;
        QVERIFY(UseLanguage(Language::English));
        const std::string window = report::ReportHtml(report::BuildReport(facts, TrText));
        QVERIFY(UseLanguage(Language::Chinese));
        QCOMPARE(
            QString::fromStdString(window),
            QString::fromStdString(report::ReportHtml(report::BuildReport(facts, EnglishText))));
        QVERIFY(window.find("Commissioning certificate") != std::string::npos);
    }

    // The report's journal rows are the 调试记录 view's, oldest first, a refusal in the
    // window's words for its reason rather than the journal's key; the time at the report's
    // offset to the second; only this meter's writes, unless every meter's are asked for.
    void theJournalInTheViewsWords() {
        JournalEntry refused;
        refused.id = "w1";
        refused.time = "2024-05-01T14:03:27.125+08:00";
        refused.timeMs = 1714543407125;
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
        polled.timeMs = 1714543408000;
        polled.program = "metermonitor";
        polled.confirmed = true;
        polled.after = {{"pt", "100"}};
        JournalEntry other = confirmed;
        other.id = "w4";
        other.address = 2;
        JournalContents contents;
        contents.entries = {refused, excepted, confirmed, polled};

        report::ReportFacts facts;
        facts.port = "/dev/ttyUSB0";
        facts.address = 1;
        facts.offsetSeconds = 8 * 3600;
        facts.journal = {refused, excepted, confirmed, polled, other};
        const auto journalTable = [](const report::Document& document) {
            for (const report::Section& section : document.parts.front().sections) {
                if (section.heading == TrText(texts::kReportJournal)) {
                    return section.table.value_or(report::Table{});
                }
            }
            return report::Table{};
        };
        for (const Language language : {Language::Chinese, Language::English}) {
            QVERIFY(UseLanguage(language));
            const report::Table table = journalTable(report::BuildReport(facts, TrText));
            const JournalTable view = JournalTableOf(contents, TrText);
            QCOMPARE(table.rows.size(), std::size_t{3});
            QCOMPARE(view.rows.size(), std::size_t{3});
            // Time, program, asked, answer, change, id: the port and address are this meter's.
            const std::vector<std::string> headings = JournalColumnTexts(TrText);
            QCOMPARE(table.columns,
                     (std::vector<std::string>{headings[0], headings[1], headings[4], headings[5],
                                               headings[6], TrText(texts::kReportJournalId)}));
            for (std::size_t r = 0; r < 3; ++r) {
                const JournalRow& shown = view.rows[2 - r];
                const std::vector<report::Cell>& row = table.rows[r];
                const std::string texts[] = {shown.time,      shown.program, shown.asked,
                                             shown.confirmed, shown.change,  shown.id};
                for (std::size_t c = 0; c < std::size(texts); ++c) {
                    QCOMPARE(row[c].text, texts[c]);
                }
            }
            QCOMPARE(table.rows[0][0].text, std::string("2024-05-01 14:03:27"));
            QVERIFY(table.rows[0][0].whole);
            QCOMPARE(table.rows[0][3].text, FailureShortText({FailureReason::NoReply}, TrText));
            QCOMPARE(table.rows[0][3].tone, report::Tone::Fault);
            QVERIFY2(table.rows[1][3].text.find('2') != std::string::npos,
                     table.rows[1][3].text.c_str());
            QCOMPARE(table.rows[2][3].text, TrText("已确认"));
            QCOMPARE(table.rows[2][3].tone, report::Tone::None);
            QCOMPARE(table.rows[2][4].text,
                     CFormat(TrText(texts::kJournalFieldChange).c_str(),
                             TrText(texts::kJournalFieldPt).c_str(), "1", "100"));

            report::ReportFacts all = facts;
            all.allMeters = true;
            const report::Table every = journalTable(report::BuildReport(all, TrText));
            QCOMPARE(every.rows.size(), std::size_t{4});
            QCOMPARE(every.columns.size(), headings.size() + 1);
            QCOMPARE(every.rows[3].back().text, std::string("w4"));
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
        bench.MakeReport(html, {QStringLiteral("Depot"), {}, {}, {}, {}, {}, {}, {}});
        const std::string text = HtmlText(html.toStdString());
        ExpectTexts(text, {"Depot", Tr8(texts::kReportNothingPolled), "轮询次数：0",
                           Tr8(texts::kReportJournalEmpty),
                           // No reading, no number taken for it.
                           CFormat(Tr8(texts::kReportNumber).c_str(), "—")});
        // An empty field shows as not given.
        ExpectTexts(text, {Tr8(texts::kReportEngineer) + Tr8(texts::kTrendNoValue)});
        QVERIFY(!QFile::exists(m_data.filePath(QStringLiteral("metermonitor/certificates.json"))));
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
