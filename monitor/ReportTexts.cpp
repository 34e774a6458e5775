// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/ReportTexts.h"

#include "link/CFormat.h"
#include "meter/MeterMap.h"
#include "monitor/FileErrorText.h"
#include "monitor/LinkStatus.h"
#include "monitor/MeterTexts.h"
#include "monitor/Quantities.h"
#include "monitor/WiringTexts.h"
#include "res/Texts.h"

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

std::string Asked(const JournalEntry& e, TextLookup lookup) {
    if (e.followUp) {
        return CFormat(lookup(texts::kReportJournalAfter).c_str(), e.follows.c_str());
    }
    // The kind and value are the journal's own keys: "pt 100", "parity even".
    std::string text = e.kind + (e.value.empty() ? "" : " " + e.value);
    if (e.steps > 0) {
        text = CFormat(lookup(texts::kReportJournalStep).c_str(), text.c_str(), e.step, e.steps);
    }
    return text;
}

std::string Answer(const JournalEntry& e, TextLookup lookup) {
    if (e.followUp) {
        return lookup(e.confirmed ? texts::kReportPollConfirmed : texts::kReportPollNotConfirmed);
    }
    if (e.confirmed) {
        return lookup(texts::kReportConfirmed);
    }
    if (e.reason == "exception") {
        return CFormat(lookup(texts::kReportRefused).c_str(), e.exceptionCode);
    }
    return CFormat(lookup(texts::kReportNotConfirmed).c_str(),
                   e.reason.empty() ? "?" : e.reason.c_str());
}

// "pt 1 → 100, ct 1 → 5": the settings that differ, by the journal's names.
std::string Changed(const JournalEntry& e, TextLookup lookup) {
    if (e.after.empty()) {
        return e.followUp ? "" : lookup(texts::kReportAfterNotRead);
    }
    if (e.before.empty()) {
        return "";
    }
    std::string text;
    for (std::size_t i = 0; i < e.after.size() && i < e.before.size(); ++i) {
        const std::string& name = e.after[i].first;
        // Implied by the codes beside them.
        if (name == "wiring_name" || name == "accuracy_class" || name == "summary") {
            continue;
        }
        if (e.before[i].second != e.after[i].second) {
            text += (text.empty() ? "" : ", ") + name + " " + e.before[i].second + " → " +
                    e.after[i].second;
        }
    }
    return text.empty() ? lookup(texts::kReportNoChange) : text;
}

report::Table JournalTable(const std::vector<const JournalEntry*>& entries, TextLookup lookup) {
    report::Table table{
        {lookup(texts::kTrafficColumnTime), lookup(texts::kReportJournalProgram),
         lookup(texts::kReportPort), lookup(texts::kReportLine), lookup(texts::kReportAddress),
         lookup(texts::kReportJournalAsked), lookup(texts::kReportJournalAnswer),
         lookup(texts::kReportJournalChanged), lookup(texts::kReportJournalId)},
        {}};
    for (const JournalEntry* e : entries) {
        table.rows.push_back(
            {{e->time},
             {e->program},
             {e->port},
             {e->line},
             {e->followUp ? "" : std::to_string(e->address), report::Tone::None, true},
             {Asked(*e, lookup)},
             {Answer(*e, lookup)},
             {Changed(*e, lookup)},
             {e->id}});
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
        return JournalTable(entries, lookup);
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
