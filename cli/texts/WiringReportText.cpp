// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/texts/WiringReportText.h"

#include <optional>

#include "cli/sinks/OutputRows.h"
#include "core/ReadingFields.h"
#include "format/Json.h"
#include "format/Number.h"
#include "words/English.h"
#include "words/WiringWords.h"

namespace cli {

namespace {

std::string JsonOptional(const std::optional<double>& value) {
    return value ? format::JsonNumber(*value) : "null";
}

std::string FindingJson(const meter::WiringFinding& f) {
    const std::pair<const char*, std::string> fields[] = {
        {"check", format::JsonString(KeyOf(f.check))},
        {"subject", format::JsonString(KeyOf(f.subject))},
        {"verdict", format::JsonString(KeyOf(f.verdict))},
        {"figure", format::JsonString(KeyOf(f.figure))},
        {"measured", format::JsonNumber(f.measured)},
        {"low", JsonOptional(f.low)},
        {"high", JsonOptional(f.high)},
        {"advice", format::JsonString(KeyOf(f.advice))},
        {"suspect", format::JsonString(KeyOf(f.suspect))},
        {"advice_text", format::JsonString(AdviceWords(f))},
    };
    std::string out;
    for (const auto& [key, value] : fields) {
        out += (out.empty() ? "{" : ", ") + format::JsonString(key) + ": " + value;
    }
    if (f.fit) {
        out += ", \"fit_factor\": " + format::JsonNumber(f.fit->factor) +
               ", \"fit_volts\": " + format::JsonNumber(f.fit->volts);
    }
    return out + "}";
}

std::string ReportJson(const meter::WiringReport& report, int samples) {
    std::string out =
        "{\n  \"wiring\": " + std::to_string(report.wiringCode) +
        ",\n  \"wiring_name\": " + format::JsonString(WiringName(report.wiringCode)) +
        ",\n  \"samples\": " + std::to_string(samples) +
        ",\n  \"load_watts\": " + format::JsonNumber(report.loadWatts) +
        ",\n  \"largest_secondary_amps\": " + format::JsonNumber(report.largestSecondaryAmps) +
        ",\n  \"ct_secondary_amps\": " + format::JsonNumber(report.ctRatedSecondaryAmps) +
        ",\n  \"light_load\": " + (report.lightLoad ? "true" : "false") +
        ",\n  \"nominal_volts\": " +
        (report.nominalVolts > 0.0 ? format::JsonNumber(report.nominalVolts) : "null") +
        ",\n  \"worst\": " + format::JsonString(KeyOf(report.Worst())) + ",\n  \"findings\": [";
    for (std::size_t i = 0; i < report.findings.size(); ++i) {
        out += (i == 0 ? "\n    " : ",\n    ") + FindingJson(report.findings[i]);
    }
    return out + (report.findings.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

std::string ReportTable(const meter::WiringReport& report, int samples) {
    std::string out = WiringSummaryLine(report, samples) + "\n";
    if (!report.mode) {
        return out + "a wiring code the meter map does not know: nothing checked\n";
    }
    return out + FormatRows(WiringRows(report), OutputFormat::Table) +
           "result: " + VerdictWords(report.Worst()) + "\n";
}

}  // namespace

std::string WiringSummaryLine(const meter::WiringReport& report, int samples) {
    return "wiring " + std::to_string(report.wiringCode) + " (" + WiringName(report.wiringCode) +
           "), median of " + std::to_string(samples) + (samples == 1 ? " reading" : " readings") +
           ", load " + MeasuredText(meter::Figure::LoadWatts, report.loadWatts) + "; " +
           InLine(WiringBasisText(report, EnglishText));
}

Rows WiringRows(const meter::WiringReport& report) {
    Rows rows{{"check", "subject", "verdict", "figure", "measured", "limit", "advice"}, {}};
    for (const meter::WiringFinding& f : report.findings) {
        const std::string advice = AdviceWords(f);
        rows.rows.push_back({{CheckWords(f.check), false},
                             {SubjectWords(f.subject), false},
                             {VerdictWords(f.verdict), false},
                             {FigureWords(f.figure), false},
                             {MeasuredText(f.figure, f.measured), false},
                             {LimitText(f), false},
                             {advice.empty() ? "-" : advice, false}});
    }
    return rows;
}

std::string FormatWiringReport(const meter::WiringReport& report, int samples, OutputFormat form) {
    return form == OutputFormat::Json ? ReportJson(report, samples) : ReportTable(report, samples);
}

}  // namespace cli
