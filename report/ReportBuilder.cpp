// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportBuilder.h"

#include "format/Time.h"

namespace report {

namespace {

std::string OrNotGiven(const std::string& value, const ReportWords& words) {
    return value.empty() ? words.notGiven : value;
}

Section Record(const ReportFacts& facts, const ReportWords& words) {
    Section section{words.recordHeading, {}, {}, {}, {}};
    section.fields = {
        {words.site, OrNotGiven(facts.site, words)},
        {words.meter, OrNotGiven(facts.meter, words)},
        {words.engineer, OrNotGiven(facts.engineer, words)},
        {words.made, format::IsoTime(facts.madeMs, facts.offsetSeconds)},
        {words.port, OrNotGiven(facts.port, words)},
        {words.line, OrNotGiven(facts.line, words)},
        {words.address, facts.address > 0 ? std::to_string(facts.address) : words.notGiven},
    };
    return section;
}

Section Reading(const ReportFacts& facts, const ReportWords& words) {
    Section section{words.readingHeading, {}, {}, {}, {}};
    if (!facts.reading) {
        section.lines.push_back(words.nothingPolled);
        return section;
    }
    section.lines.push_back(
        words.readingTime(format::IsoTime(facts.readingMs, facts.offsetSeconds), facts.readings));
    // Two quantities a row keep the 34 on the first page.
    Table table{{words.quantityColumn, words.valueColumn, words.quantityColumn, words.valueColumn},
                {}};
    const std::vector<Measurement>& q = facts.reading->quantities;
    const std::size_t half = (q.size() + 1) / 2;
    for (std::size_t i = 0; i < half; ++i) {
        std::vector<Cell> row = {{words.quantityName(q[i])}, {q[i].text, Tone::None, true}};
        if (i + half < q.size()) {
            row.push_back({words.quantityName(q[i + half])});
            row.push_back({q[i + half].text, Tone::None, true});
        } else {
            row.push_back({});
            row.push_back({});
        }
        table.rows.push_back(std::move(row));
    }
    section.table = std::move(table);
    return section;
}

Section Wiring(const ReportFacts& facts, const ReportWords& words) {
    Section section{words.wiringHeading, {}, {}, {}, {}};
    if (!facts.checked) {
        section.lines.push_back(words.nothingPolled);
        return section;
    }
    const meter::WiringReport report = meter::CheckWiring(*facts.checked, facts.wiringSettings);
    section.lines.push_back(words.wiringSummary(report, facts.checkedReadings));
    if (report.mode) {
        section.table = words.wiringTable(report);
        section.closing.push_back(words.wiringResult(report.Worst()));
    }
    return section;
}

Section Journal(const ReportFacts& facts, const ReportWords& words) {
    Section section{words.journalHeading, {}, {}, {}, {}};
    section.lines.push_back(
        words.journalScope(format::IsoTime(facts.sinceMs, facts.offsetSeconds)));
    if (!facts.journalProblem.empty()) {
        section.lines.push_back(facts.journalProblem);
    }
    std::vector<const JournalEntry*> entries;
    for (const JournalEntry& entry : facts.journal) {
        entries.push_back(&entry);
    }
    if (entries.empty()) {
        section.lines.push_back(words.journalEmpty);
    } else {
        section.table = words.journalTable(entries);
    }
    return section;
}

}  // namespace

Tone ToneOf(meter::Verdict verdict) {
    switch (verdict) {
        case meter::Verdict::Ok:
            return Tone::Ok;
        case meter::Verdict::Attention:
            return Tone::Attention;
        case meter::Verdict::Fault:
            return Tone::Fault;
        case meter::Verdict::Unknown:
            return Tone::Unknown;
    }
    return Tone::None;
}

Document BuildReport(const ReportFacts& facts, const ReportWords& words) {
    Document document{words.language, words.title, {}};
    document.sections.push_back(Record(facts, words));
    Section settings{words.settingsHeading, {}, {}, {}, {}};
    if (facts.reading) {
        settings.fields = words.settings(facts.reading->settings);
    } else {
        settings.lines.push_back(words.nothingPolled);
    }
    document.sections.push_back(std::move(settings));
    document.sections.push_back(Reading(facts, words));
    document.sections.push_back(Wiring(facts, words));
    document.sections.push_back(Journal(facts, words));
    document.sections.push_back(
        {words.statisticsHeading, words.statistics(facts.polls, facts.failedPolls), {}, {}, {}});
    return document;
}

}  // namespace report
