// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportBuilder.h"

#include "format/Time.h"
#include "link/CFormat.h"
#include "report/ReportDetails.h"
#include "res/ReportTexts.h"
#include "res/Texts.h"
#include "words/QuantityWords.h"
#include "words/WiringWords.h"

namespace report {

namespace {

std::string OrNotGiven(const std::string& value, TextLookup lookup) {
    return value.empty() ? NotGiven(lookup) : value;
}

std::string Language(TextLookup lookup) {
    return lookup(texts::kReportCertificate) == texts::kReportCertificate ? "zh-CN" : "en";
}

// "verdict: check (subject), measured 577.8 V, limit 3.12 .. 3.81 kV. advice"
std::string FindingLine(const meter::WiringFinding& f, TextLookup lookup) {
    std::string line =
        CFormat(lookup(texts::kReportFinding).c_str(), VerdictText(f.verdict, lookup).c_str(),
                CheckText(f.check, lookup).c_str(), SubjectText(f.subject, lookup).c_str(),
                MeasuredText(f.figure, f.measured).c_str());
    const std::string limit = LimitText(f);
    if (!limit.empty()) {
        line += CFormat(lookup(texts::kReportFindingLimit).c_str(), limit.c_str());
    }
    const std::string advice = AdviceText(f.advice, f.suspect, lookup);
    if (!advice.empty()) {
        line += CFormat(lookup(texts::kReportFindingAdvice).c_str(), advice.c_str());
    }
    return line;
}

// First: the verdict and every finding that is not normal, one a line.
Section VerdictSection(const ReportFacts& facts, TextLookup lookup) {
    Section section;
    section.look = Look::Verdict;
    if (!facts.checked) {
        section.tone = Tone::Unknown;
        section.heading = CFormat(lookup(texts::kReportVerdict).c_str(),
                                  VerdictText(meter::Verdict::Unknown, lookup).c_str());
        section.lines.push_back(NoReadingText(facts, lookup));
        return section;
    }
    const meter::WiringReport report = meter::CheckWiring(*facts.checked, facts.wiringSettings);
    section.tone = ToneOf(report.Worst());
    section.heading =
        CFormat(lookup(texts::kReportVerdict).c_str(), VerdictText(report.Worst(), lookup).c_str());
    if (!report.mode) {
        section.lines.push_back(WiringSummaryText(report, facts.checkedReadings, lookup));
        return section;
    }
    for (const meter::WiringFinding& f : report.findings) {
        if (f.verdict != meter::Verdict::Ok) {
            section.lines.push_back(FindingLine(f, lookup));
        }
    }
    if (section.lines.empty()) {
        section.lines.push_back(CFormat(lookup(texts::kReportAllNormal).c_str(),
                                        static_cast<int>(report.findings.size())));
    }
    return section;
}

std::string WiringText(const ReportFacts& facts, TextLookup lookup) {
    if (!facts.reading) {
        return NotGiven(lookup);
    }
    const std::uint8_t code = facts.reading->settings.wiring;
    return std::to_string(code) + " (" + WiringModeText(code, lookup) + ")";
}

std::string RatioText(const ReportFacts& facts, bool pt, TextLookup lookup) {
    if (!facts.reading) {
        return NotGiven(lookup);
    }
    return std::to_string(pt ? facts.reading->settings.pt : facts.reading->settings.ct);
}

// Who, where, which meter and how it is set, two fields a row; the zone of every time.
Section RecordSection(const ReportFacts& facts, TextLookup lookup) {
    const RecordFields& f = facts.fields;
    Section section;
    section.fieldsPerRow = 2;
    section.fields = {
        {lookup(texts::kReportSite), OrNotGiven(f.site, lookup)},
        {lookup(texts::kReportPanel), OrNotGiven(f.panel, lookup)},
        {lookup(texts::kReportTag), OrNotGiven(f.tag, lookup)},
        {lookup(texts::kReportAddress),
         facts.address > 0 ? std::to_string(facts.address) : NotGiven(lookup)},
        {lookup(texts::kReportMaker), OrNotGiven(f.maker, lookup)},
        {lookup(texts::kReportModel), OrNotGiven(f.model, lookup)},
        {lookup(texts::kReportSerial), OrNotGiven(f.serial, lookup)},
        {lookup(texts::kReportPort), OrNotGiven(facts.port, lookup)},
        {lookup(texts::kReportLine), OrNotGiven(facts.line, lookup)},
        {lookup(texts::kReportWiringMode), WiringText(facts, lookup)},
        {"PT", RatioText(facts, true, lookup)},
        {"CT", RatioText(facts, false, lookup)},
        {lookup(texts::kReportEngineer), OrNotGiven(f.engineer, lookup)},
        {lookup(texts::kReportCustomer), OrNotGiven(f.customer, lookup)},
        {lookup(texts::kReportMade), format::LocalTime(facts.madeMs, facts.offsetSeconds)},
    };
    section.closing.push_back(
        CFormat(lookup(texts::kReportZone).c_str(), format::ZoneText(facts.offsetSeconds).c_str()));
    return section;
}

// The 34 quantities in SI units, three a row.
Section ReadingSection(const ReportFacts& facts, TextLookup lookup) {
    Section section;
    section.heading = lookup(texts::kReportReading);
    if (!facts.reading) {
        section.lines.push_back(NoReadingText(facts, lookup));
        return section;
    }
    const std::string time = format::LocalTime(facts.readingMs, facts.offsetSeconds);
    section.lines.push_back(
        facts.readings > 1
            ? CFormat(lookup(texts::kReportMedian).c_str(), facts.readings, time.c_str())
            : CFormat(lookup(texts::kReportReadAt).c_str(), time.c_str()));
    constexpr std::size_t kPerRow = 3;
    Table table;
    for (std::size_t i = 0; i < kPerRow; ++i) {
        table.columns.push_back(lookup(texts::kReportQuantity));
        table.columns.push_back(lookup(texts::kReportValue));
    }
    // Down the columns, so each phase's quantities stay together as the meter orders them.
    const std::vector<Measurement>& q = facts.reading->quantities;
    const std::size_t rows = (q.size() + kPerRow - 1) / kPerRow;
    for (std::size_t r = 0; r < rows; ++r) {
        std::vector<Cell> row;
        for (std::size_t c = 0; c < kPerRow; ++c) {
            const std::size_t i = c * rows + r;
            if (i < q.size()) {
                row.push_back({QuantityLabel(q[i].key, lookup)});
                row.push_back({SiText(q[i]), Tone::None, true, true});
            } else {
                row.push_back({});
                row.push_back({});
            }
        }
        table.rows.push_back(std::move(row));
    }
    section.table = std::move(table);
    return section;
}

// Room for the engineer's and the customer's hand, and the day each signs.
Section SignatureSection(const ReportFacts& facts, TextLookup lookup) {
    Section section;
    section.look = Look::Signature;
    section.heading = lookup(texts::kReportSignHeading);
    section.table =
        Table{{"", lookup(texts::kReportEngineer), lookup(texts::kReportCustomer)},
              {{{lookup(texts::kReportSignName)}, {facts.fields.engineer}, {facts.fields.customer}},
               {{lookup(texts::kReportSignature)}, {}, {}},
               {{lookup(texts::kReportSignDate)}, {}, {}}}};
    return section;
}

std::string NumberLine(const std::string& number, TextLookup lookup) {
    return CFormat(lookup(texts::kReportNumber).c_str(), OrNotGiven(number, lookup).c_str());
}

// When a panel's meter was read: the time of day, and the day too when it is not the day
// the report was made.
std::string ReadTime(const ReportFacts& facts) {
    const std::string read = format::LocalTime(facts.readingMs, facts.offsetSeconds);
    const std::string made = format::LocalTime(facts.madeMs, facts.offsetSeconds);
    return read.compare(0, 10, made, 0, 10) == 0 ? read.substr(11) : read;
}

Part Certificate(const ReportFacts& facts, TextLookup lookup) {
    Part part;
    part.title = lookup(texts::kReportCertificate);
    part.subtitle = NumberLine(facts.number, lookup);
    part.footer = part.title + "  " + part.subtitle;
    part.sections = {VerdictSection(facts, lookup), RecordSection(facts, lookup),
                     ReadingSection(facts, lookup), SignatureSection(facts, lookup)};
    Section wiring = WiringSection(facts, lookup);
    wiring.newPage = true;
    part.sections.push_back(std::move(wiring));
    part.sections.push_back(SettingsSection(facts, lookup));
    part.sections.push_back(JournalSection(facts, lookup));
    part.sections.push_back(StatisticsSection(facts, lookup));
    return part;
}

Document DocumentOf(TextLookup lookup) {
    Document document;
    document.language = Language(lookup);
    document.pageOf = lookup(texts::kReportPageOf);
    return document;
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

std::optional<meter::Verdict> VerdictOf(const ReportFacts& facts) {
    if (!facts.checked) {
        return std::nullopt;
    }
    return meter::CheckWiring(*facts.checked, facts.wiringSettings).Worst();
}

Document BuildReport(const ReportFacts& facts, TextLookup lookup) {
    Document document = DocumentOf(lookup);
    document.parts.push_back(Certificate(facts, lookup));
    document.title = document.parts.back().title + " " + OrNotGiven(facts.number, lookup);
    return document;
}

Document BuildPanelReport(const std::vector<ReportFacts>& meters, TextLookup lookup) {
    Document document = DocumentOf(lookup);
    Part summary;
    summary.title = lookup(texts::kReportPanelTitle);
    const ReportFacts first = meters.empty() ? ReportFacts{} : meters.front();
    const RecordFields& f = first.fields;
    summary.subtitle = OrNotGiven(f.site, lookup) + "  " + OrNotGiven(f.panel, lookup);
    summary.footer = summary.title + "  " + summary.subtitle;
    document.title = summary.title + " " + summary.subtitle;

    Section record;
    record.fieldsPerRow = 2;
    record.fields = {
        {lookup(texts::kReportSite), OrNotGiven(f.site, lookup)},
        {lookup(texts::kReportPanel), OrNotGiven(f.panel, lookup)},
        {lookup(texts::kReportEngineer), OrNotGiven(f.engineer, lookup)},
        {lookup(texts::kReportCustomer), OrNotGiven(f.customer, lookup)},
        {lookup(texts::kReportPort), OrNotGiven(first.port, lookup)},
        {lookup(texts::kReportMade), format::LocalTime(first.madeMs, first.offsetSeconds)},
    };
    record.closing.push_back(
        CFormat(lookup(texts::kReportZone).c_str(), format::ZoneText(first.offsetSeconds).c_str()));
    summary.sections.push_back(std::move(record));

    Section meterRows;
    Table table{
        {lookup(texts::kReportTag), lookup(texts::kReportAddress), lookup(texts::kReportLine), "PT",
         "CT", lookup(texts::kReportWiringMode), lookup(texts::kWiringColumnVerdict),
         lookup(texts::kReportPanelTime), lookup(texts::kReportPanelNumber)},
        {}};
    int read = 0;
    for (const ReportFacts& m : meters) {
        const std::optional<meter::Verdict> verdict = VerdictOf(m);
        std::vector<Cell> row = {{OrNotGiven(m.fields.tag, lookup)},
                                 {std::to_string(m.address), Tone::None, true},
                                 {m.line, Tone::None, false, true}};
        if (m.reading) {
            ++read;
            row.push_back({RatioText(m, true, lookup), Tone::None, true});
            row.push_back({RatioText(m, false, lookup), Tone::None, true});
            row.push_back({WiringModeText(m.reading->settings.wiring, lookup)});
            row.push_back({verdict ? VerdictText(*verdict, lookup) : NotGiven(lookup),
                           verdict ? ToneOf(*verdict) : Tone::Unknown});
            row.push_back({ReadTime(m), Tone::None, false, true});
            row.push_back({OrNotGiven(m.number, lookup), Tone::None, false, true});
        } else {
            row.push_back({NotGiven(lookup)});
            row.push_back({NotGiven(lookup)});
            row.push_back({NotGiven(lookup)});
            row.push_back({lookup(texts::kReportPanelNoReading), Tone::Unknown});
            row.push_back({NotGiven(lookup)});
            row.push_back({NotGiven(lookup)});
        }
        table.rows.push_back(std::move(row));
    }
    meterRows.table = std::move(table);
    meterRows.closing.push_back(
        CFormat(lookup(texts::kReportPanelCount).c_str(), static_cast<int>(meters.size()), read));
    summary.sections.push_back(std::move(meterRows));
    document.parts.push_back(std::move(summary));

    for (const ReportFacts& m : meters) {
        if (m.reading) {
            document.parts.push_back(Certificate(m, lookup));
        }
    }
    return document;
}

}  // namespace report
