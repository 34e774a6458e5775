// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ReportWords.h"

#include "cli/JournalText.h"
#include "cli/MeterReading.h"
#include "cli/WiringReportText.h"
#include "core/WiringWords.h"
#include "link/CFormat.h"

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
    w.title = "Commissioning report";
    w.recordHeading = "Record";
    w.site = "Site";
    w.meter = "Meter";
    w.engineer = "Engineer";
    w.made = "Made";
    w.port = "Port";
    w.line = "Line";
    w.address = "Address";
    w.notGiven = "-";
    w.settingsHeading = "Settings";
    w.settings = [](const meter::SettingsBlock& settings) {
        std::vector<report::Field> fields;
        for (auto& [label, value] : SettingsRows(settings)) {
            fields.push_back({label, value});
        }
        return fields;
    };
    w.readingHeading = "Reading";
    w.readingTime = [](const std::string& time, int readings) {
        return readings == 1
                   ? CFormat("Read at %s", time.c_str())
                   : CFormat("Median of %d readings, the last read at %s", readings, time.c_str());
    };
    w.quantityColumn = "Quantity";
    w.valueColumn = "Value";
    w.quantityName = [](const Measurement& m) { return std::string(m.key); };
    w.nothingPolled = "No reading: the meter gave no valid reply.";
    w.wiringHeading = "Wiring check";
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
        return std::string("result: ") + VerdictWords(worst);
    };
    w.journalHeading = "Journal";
    w.journalScope = [](const std::string& since) {
        return CFormat("The writes to a meter recorded from %s on", since.c_str());
    };
    w.journalTable = [](const std::vector<const JournalEntry*>& entries) {
        return TableOf(JournalTable(entries));
    };
    w.journalEmpty = "No writes in that time.";
    w.statisticsHeading = "Line statistics";
    w.statistics = [](long long polls, long long failed) {
        const double share = polls > 0 ? 100.0 * double(failed) / double(polls) : 0.0;
        return std::vector<std::string>{CFormat("Polls: %lld", polls),
                                        CFormat("Failed: %lld", failed),
                                        CFormat("Failure rate: %.1f%%", share)};
    };
    return w;
}

}  // namespace cli
