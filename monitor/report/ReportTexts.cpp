// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/report/ReportTexts.h"

#include "link/CFormat.h"
#include "meter/MeterMap.h"
#include "monitor/MeterTexts.h"
#include "monitor/Quantities.h"
#include "monitor/log/FileErrorText.h"
#include "monitor/status/LinkStatus.h"
#include "res/Texts.h"
#include "words/JournalRows.h"
#include "words/QuantityWords.h"
#include "words/WiringWords.h"

namespace {

std::vector<report::Field> SettingsFields(const meter::SettingsBlock& s, TextLookup lookup) {
    const std::optional<int> baud = meter::BaudOfCode(s.baudCode);
    const std::optional<int> parity = meter::ParityOfCode(s.parityCode);
    const std::string code = lookup(texts::kReportCode);
    return {
        {lookup(texts::kReportAddress), std::to_string(s.address)},
        {lookup(texts::kReportWiringMode),
         std::to_string(s.wiring) + " (" + WiringModeText(s.wiring, lookup) + ")"},
        {"PT", std::to_string(s.pt)},
        {"CT", std::to_string(s.ct)},
        {lookup(texts::kReportAccuracy), lookup(AccuracyCaption(s.accuracy))},
        {lookup(texts::kReportBaud),
         baud ? std::to_string(*baud) : CFormat(code.c_str(), static_cast<int>(s.baudCode))},
        {lookup(texts::kReportParity), parity
                                           ? lookup(ParityWord(*parity))
                                           : CFormat(code.c_str(), static_cast<int>(s.parityCode))},
        {lookup(texts::kReportExponent),
         CFormat(lookup(texts::kReportShownOnly).c_str(), static_cast<int>(s.exponent))},
        {lookup(texts::kReportByte11),
         CFormat(lookup(texts::kReportShownOnly).c_str(), static_cast<int>(s.shown))},
    };
}

// The 调试记录 view's rows in the journal's order, with each write's id.
report::Table JournalReportTable(const std::vector<const JournalEntry*>& entries,
                                 TextLookup lookup) {
    report::Table table;
    for (std::string& column : JournalColumnTexts(lookup)) {
        table.columns.push_back(std::move(column));
    }
    table.columns.push_back(lookup(texts::kReportJournalId));
    for (const JournalRow& row : JournalTableInOrder(entries, lookup).rows) {
        table.rows.push_back(
            {{row.time},
             {row.program},
             {row.port},
             {row.address, report::Tone::None, true},
             {row.asked},
             {row.confirmed, row.answer == JournalRow::Answer::NotConfirmed ? report::Tone::Fault
                                                                            : report::Tone::None},
             {row.change},
             {row.id}});
    }
    return table;
}

}  // namespace

report::ReportWords WindowReportWords(TextLookup lookup) {
    report::ReportWords w;
    w.language = lookup(texts::kReportTitle) == texts::kReportTitle ? "zh-CN" : "en";
    w.title = lookup(texts::kReportTitle);
    w.recordHeading = lookup(texts::kReportRecord);
    w.site = lookup(texts::kReportSite);
    w.meter = lookup(texts::kReportMeter);
    w.engineer = lookup(texts::kReportEngineer);
    w.made = lookup(texts::kReportMade);
    w.port = lookup(texts::kReportPort);
    w.line = lookup(texts::kReportLine);
    w.address = lookup(texts::kReportAddress);
    w.notGiven = lookup(texts::kTrendNoValue);
    w.settingsHeading = lookup(texts::kReportSettings);
    w.settings = [lookup](const meter::SettingsBlock& s) { return SettingsFields(s, lookup); };
    w.readingHeading = lookup(texts::kReportReading);
    // The window's reading is the last it polled, never a median.
    w.readingTime = [lookup](const std::string& time, int) {
        return CFormat(lookup(texts::kReportReadAt).c_str(), time.c_str());
    };
    w.quantityColumn = lookup(texts::kTrendColumnName);
    w.valueColumn = lookup(texts::kReportValue);
    w.quantityName = [lookup](const Measurement& m) { return QuantityLabel(m.key, lookup); };
    w.nothingPolled = lookup(texts::kReportNothingPolled);
    w.wiringHeading = lookup(texts::kWiringTitle);
    w.wiringSummary = [lookup](const meter::WiringReport& r, int readings) {
        return WiringSummaryText(r, readings, lookup);
    };
    w.wiringTable = [lookup](const meter::WiringReport& r) {
        report::Table table;
        for (std::string& column : WiringColumnTexts(lookup)) {
            table.columns.push_back(std::move(column));
        }
        for (const meter::WiringFinding& f : r.findings) {
            std::vector<report::Cell> row;
            for (std::string& text : WiringRowTexts(f, lookup)) {
                row.push_back({std::move(text)});
            }
            row[2].tone = report::ToneOf(f.verdict);
            row[4].number = true;
            table.rows.push_back(std::move(row));
        }
        return table;
    };
    w.wiringResult = [lookup](meter::Verdict worst) {
        return CFormat(lookup(texts::kWiringResult).c_str(), VerdictText(worst, lookup).c_str());
    };
    w.journalHeading = lookup(texts::kReportJournal);
    w.journalScope = [lookup](const std::string& since) {
        return CFormat(lookup(texts::kReportJournalScope).c_str(), since.c_str());
    };
    w.journalTable = [lookup](const std::vector<const JournalEntry*>& entries) {
        return JournalReportTable(entries, lookup);
    };
    w.journalEmpty = lookup(texts::kReportJournalEmpty);
    w.statisticsHeading = lookup(texts::kReportStatistics);
    // The strip's own counts, in its words.
    w.statistics = [lookup](long long polls, long long failed) {
        const StripTexts counts = CountTexts(polls, failed, lookup);
        return std::vector<std::string>{counts.ticks, counts.failed, counts.share};
    };
    return w;
}

std::string JournalProblemText(const report::JournalSince& since, const std::string& path,
                               TextLookup lookup) {
    if (since.error != 0) {
        return CFormat(lookup(texts::kReportJournalUnreadable).c_str(), path.c_str(),
                       FileErrorText(since.error, lookup).c_str());
    }
    if (since.unreadable > 0) {
        return CFormat(lookup(texts::kReportJournalSkipped).c_str(), path.c_str(),
                       since.unreadable);
    }
    return {};
}
