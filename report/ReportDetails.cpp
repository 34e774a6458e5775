// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportDetails.h"

#include <map>

#include "format/Time.h"
#include "link/CFormat.h"
#include "meter/MeterMap.h"
#include "report/ReportJournal.h"
#include "res/ReportTexts.h"
#include "res/Texts.h"
#include "words/JournalRows.h"
#include "words/WiringWords.h"

namespace report {

std::string NotGiven(TextLookup lookup) {
    return lookup(texts::kTrendNoValue);
}

std::string NoReadingText(const ReportFacts& facts, TextLookup lookup) {
    return lookup(facts.noReading != nullptr ? facts.noReading : texts::kReportNoReading);
}

Section WiringSection(const ReportFacts& facts, TextLookup lookup) {
    Section section;
    section.heading = lookup(texts::kWiringTitle);
    if (!facts.checked) {
        section.lines.push_back(NoReadingText(facts, lookup));
        return section;
    }
    const meter::WiringReport report = meter::CheckWiring(*facts.checked, facts.wiringSettings);
    section.lines.push_back(WiringSummaryText(report, facts.checkedReadings, lookup));
    if (!report.mode) {
        return section;
    }
    Table table;
    for (std::string& column : WiringColumnTexts(lookup)) {
        table.columns.push_back(std::move(column));
    }
    for (const meter::WiringFinding& f : report.findings) {
        std::vector<Cell> row;
        for (std::string& text : WiringRowTexts(f, lookup)) {
            row.push_back({std::move(text)});
        }
        row[2].tone = ToneOf(f.verdict);
        row[4].number = true;
        row[4].whole = true;
        table.rows.push_back(std::move(row));
    }
    section.table = std::move(table);
    section.closing.push_back(
        CFormat(lookup(texts::kWiringResult).c_str(), VerdictText(report.Worst(), lookup).c_str()));
    return section;
}

Section SettingsSection(const ReportFacts& facts, TextLookup lookup) {
    Section section;
    section.heading = lookup(texts::kReportSettings);
    if (!facts.reading) {
        section.lines.push_back(NoReadingText(facts, lookup));
        return section;
    }
    const meter::SettingsBlock& s = facts.reading->settings;
    const std::optional<int> baud = meter::BaudOfCode(s.baudCode);
    const std::optional<int> parity = meter::ParityOfCode(s.parityCode);
    const std::string code = lookup(texts::kReportCode);
    const char* parityWord = !parity        ? nullptr
                             : *parity == 1 ? texts::kParityWordOdd
                             : *parity == 2 ? texts::kParityWordEven
                                            : texts::kParityWordNone;
    section.fieldsPerRow = 2;
    section.fields = {
        {lookup(texts::kReportAddress), std::to_string(s.address)},
        {lookup(texts::kReportWiringMode),
         std::to_string(s.wiring) + " (" + WiringModeText(s.wiring, lookup) + ")"},
        {"PT", std::to_string(s.pt)},
        {"CT", std::to_string(s.ct)},
        {lookup(texts::kReportAccuracy),
         lookup(s.accuracy == 0 ? texts::kAccuracy05 : texts::kAccuracy02)},
        {lookup(texts::kReportBaud),
         baud ? std::to_string(*baud) : CFormat(code.c_str(), static_cast<int>(s.baudCode))},
        {lookup(texts::kReportParity), parityWord != nullptr
                                           ? lookup(parityWord)
                                           : CFormat(code.c_str(), static_cast<int>(s.parityCode))},
        {lookup(texts::kReportExponent),
         CFormat(lookup(texts::kReportShownOnly).c_str(), static_cast<int>(s.exponent))},
        {lookup(texts::kReportByte11),
         CFormat(lookup(texts::kReportShownOnly).c_str(), static_cast<int>(s.shown))},
    };
    return section;
}

Section JournalSection(const ReportFacts& facts, TextLookup lookup) {
    Section section;
    section.heading = lookup(texts::kReportJournal);
    const std::string since = format::LocalTime(facts.sinceMs, facts.offsetSeconds);
    section.lines.push_back(
        facts.allMeters ? CFormat(lookup(texts::kReportJournalScopeAll).c_str(), since.c_str())
                        : CFormat(lookup(texts::kReportJournalScope).c_str(), since.c_str(),
                                  facts.address, facts.port.c_str()));
    if (!facts.journalProblem.empty()) {
        section.lines.push_back(facts.journalProblem);
    }
    std::vector<const JournalEntry*> entries;
    if (facts.allMeters) {
        for (const JournalEntry& entry : facts.journal) {
            entries.push_back(&entry);
        }
    } else {
        entries = MeterLines(facts.journal, facts.port, facts.address);
    }
    const JournalTable rows = JournalTableInOrder(entries, lookup);
    if (rows.rows.empty()) {
        section.lines.push_back(lookup(texts::kReportJournalEmpty));
        return section;
    }
    // Every time at the report's offset, to the second: the zone is said once, on page 1.
    std::map<std::string, std::int64_t> timeOf;
    for (const JournalEntry* entry : entries) {
        if (!entry->followUp && entry->timeMs) {
            timeOf[entry->id] = *entry->timeMs;
        }
    }
    // One meter's port and address are said above; every meter's need their columns.
    const std::vector<std::string> headings = JournalColumnTexts(lookup);
    Table table;
    for (std::size_t c = 0; c < headings.size(); ++c) {
        if (facts.allMeters || (c != 2 && c != 3)) {
            table.columns.push_back(headings[c]);
        }
    }
    table.columns.push_back(lookup(texts::kReportJournalId));
    for (const JournalRow& row : rows.rows) {
        const auto time = timeOf.find(row.id);
        std::vector<Cell> cells = {
            {time != timeOf.end() ? format::LocalTime(time->second, facts.offsetSeconds) : row.time,
             Tone::None, false, true},
            {row.program}};
        if (facts.allMeters) {
            cells.push_back({row.port, Tone::None, false, true});
            cells.push_back({row.address, Tone::None, true});
        }
        cells.push_back({row.asked});
        cells.push_back({row.confirmed, row.answer == JournalRow::Answer::NotConfirmed
                                            ? Tone::Fault
                                            : Tone::None});
        cells.push_back({row.change});
        cells.push_back({row.id, Tone::None, false, true});
        table.rows.push_back(std::move(cells));
    }
    section.table = std::move(table);
    return section;
}

Section StatisticsSection(const ReportFacts& facts, TextLookup lookup) {
    Section section;
    section.heading = lookup(texts::kReportStatistics);
    const double share = facts.polls > 0 ? static_cast<double>(facts.failedPolls) * 100.0 /
                                               static_cast<double>(facts.polls)
                                         : 0.0;
    // The status strip's words for its counts.
    section.lines = {CFormat(lookup(texts::kStripTicks).c_str(), facts.polls),
                     CFormat(lookup(texts::kStripFailed).c_str(), facts.failedPolls),
                     CFormat(lookup(texts::kStripShare).c_str(), share)};
    return section;
}

}  // namespace report
