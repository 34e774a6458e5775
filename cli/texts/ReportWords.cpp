// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/texts/ReportWords.h"

#include "cli/session/MeterReading.h"
#include "cli/texts/JournalText.h"
#include "cli/texts/WiringReportText.h"
#include "link/CFormat.h"
#include "res/Texts.h"
#include "words/English.h"
#include "words/WiringWords.h"

namespace cli {

namespace {

report::Table TableOf(const Rows& rows) {
    report::Table table{rows.columns, {}};
    for (const std::vector<Cell>& row : rows.rows) {
        std::vector<report::Cell> cells;
        for (const Cell& cell : row) {
            cells.push_back({cell.text, report::Tone::None, cell.number});
        }
        table.rows.push_back(std::move(cells));
    }
    return table;
}

}  // namespace

report::ReportWords MeterctlReportWords() {
    report::ReportWords w;
    w.language = "en";
    w.title = EnglishText(texts::kReportTitle);
    w.recordHeading = EnglishText(texts::kReportRecord);
    w.site = EnglishText(texts::kReportSite);
    w.meter = EnglishText(texts::kReportMeter);
    w.engineer = EnglishText(texts::kReportEngineer);
    w.made = EnglishText(texts::kReportMade);
    w.port = EnglishText(texts::kReportPort);
    w.line = EnglishText(texts::kReportLine);
    w.address = EnglishText(texts::kReportAddress);
    w.notGiven = "-";
    w.settingsHeading = EnglishText(texts::kReportSettings);
    w.settings = [](const meter::SettingsBlock& settings) {
        std::vector<report::Field> fields;
        for (auto& [label, value] : SettingsRows(settings)) {
            fields.push_back({label, value});
        }
        return fields;
    };
    w.readingHeading = EnglishText(texts::kReportReading);
    w.readingTime = [](const std::string& time, int readings) {
        return readings == 1
                   ? CFormat(EnglishText(texts::kReportReadAt).c_str(), time.c_str())
                   : CFormat("Median of %d readings, the last read at %s", readings, time.c_str());
    };
    w.quantityColumn = EnglishText(texts::kTrendColumnName);
    w.valueColumn = EnglishText(texts::kReportValue);
    w.quantityName = [](const Measurement& m) { return std::string(m.key); };
    w.nothingPolled = "No reading: the meter gave no valid reply.";
    w.wiringHeading = EnglishText(texts::kWiringTitle);
    w.wiringSummary = WiringSummaryLine;
    w.wiringTable = [](const meter::WiringReport& wiring) {
        report::Table table = TableOf(WiringRows(wiring));
        for (std::size_t i = 0; i < wiring.findings.size(); ++i) {
            table.rows[i][2].tone = report::ToneOf(wiring.findings[i].verdict);
            table.rows[i][4].number = true;
        }
        return table;
    };
    w.wiringResult = [](meter::Verdict worst) {
        return CFormat(InLine(EnglishText(texts::kWiringResult)).c_str(),
                       VerdictWords(worst).c_str());
    };
    w.journalHeading = EnglishText(texts::kReportJournal);
    w.journalScope = [](const std::string& since) {
        return CFormat(EnglishText(texts::kReportJournalScope).c_str(), since.c_str());
    };
    w.journalTable = [](const std::vector<const JournalEntry*>& entries) {
        return TableOf(JournalTable(entries));
    };
    w.journalEmpty = EnglishText(texts::kReportJournalEmpty);
    w.statisticsHeading = EnglishText(texts::kReportStatistics);
    w.statistics = [](long long polls, long long failed) {
        const double share = polls > 0 ? 100.0 * double(failed) / double(polls) : 0.0;
        return std::vector<std::string>{CFormat(EnglishText(texts::kStripTicks).c_str(), polls),
                                        CFormat(EnglishText(texts::kStripFailed).c_str(), failed),
                                        CFormat(EnglishText(texts::kStripShare).c_str(), share)};
    };
    return w;
}

}  // namespace cli
