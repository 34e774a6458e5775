// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/session/MeterReading.h"

#include "words/PortWords.h"
#include "words/ReasonWords.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "cli/commands/SettingWrite.h"
#include "cli/sinks/OutputRows.h"
#include "cli/texts/CliText.h"
#include "core/PollRecord.h"
#include "core/ReadingFields.h"
#include "format/Csv.h"
#include "format/Json.h"
#include "meter/MeterMap.h"

namespace cli {

bool BaudAgrees(const meter::SettingsBlock& settings, const AnsweredLine& line) {
    return meter::BaudOfCode(settings.baudCode) == line.baud;
}

bool ParityAgrees(const meter::SettingsBlock& settings, const AnsweredLine& line) {
    return meter::ParityOfCode(settings.parityCode) == line.parity;
}

std::string LineDisagreement(const meter::SettingsBlock& settings, const AnsweredLine& line) {
    if (BaudAgrees(settings, line) && ParityAgrees(settings, line)) {
        return {};
    }
    return "the settings block gives baud " + HeldText(settings, SetTarget::Baud) + " and parity " +
           HeldText(settings, SetTarget::Parity) + ", but the meter answered at " +
           LineText(line.baud, line.parity) +
           "; these two registers are inferred, and this meter may keep its line settings "
           "elsewhere";
}

std::vector<std::pair<std::string, std::string>> SettingsRows(
    const meter::SettingsBlock& s, const std::optional<AnsweredLine>& line) {
    std::string baud = HeldText(s, SetTarget::Baud);
    std::string parity = HeldText(s, SetTarget::Parity);
    if (line && !BaudAgrees(s, *line)) {
        baud += " (but the meter answered at " + std::to_string(line->baud) + ")";
    }
    if (line && !ParityAgrees(s, *line)) {
        parity += std::string(" (but the meter answered with ") + ParityName(line->parity) + ")";
    }
    return {
        {"address", std::to_string(s.address)},
        {"wiring", std::to_string(s.wiring) + " (" + WiringName(s.wiring) + ")"},
        {"PT", std::to_string(s.pt)},
        {"CT", std::to_string(s.ct)},
        {"accuracy class", AccuracyClass(s.accuracy)},
        {"baud", baud},
        {"parity", parity},
        {"decimal exponent", std::to_string(s.exponent) + " (shown, not applied)"},
        {"byte 11", std::to_string(s.shown) + " (shown, not applied)"},
    };
}

std::string SettingsTable(const meter::SettingsBlock& s, const std::optional<AnsweredLine>& line) {
    std::string out;
    for (const auto& [label, value] : SettingsRows(s, line)) {
        out += "  " + PadRight(label, 18) + value + "\n";
    }
    return out;
}

std::string FormatReading(const meter::Reading& reading, OutputFormat form,
                          const std::optional<AnsweredLine>& line) {
    if (form == OutputFormat::Json || form == OutputFormat::Jsonl) {
        std::string out = "{\n  \"settings\": " + SettingsJson(reading.settings);
        if (line) {
            const bool agrees =
                BaudAgrees(reading.settings, *line) && ParityAgrees(reading.settings, *line);
            out += ",\n  \"line\": {\"baud\": " + std::to_string(line->baud) +
                   ", \"parity\": " + format::JsonString(ParityName(line->parity)) +
                   ", \"settings_agree\": " + (agrees ? "true" : "false") + "}";
        }
        out += ",\n  \"power_scale\": " + std::to_string(reading.powerScale) +
               ",\n  \"quantities\": {";
        for (std::size_t i = 0; i < reading.quantities.size(); ++i) {
            out += (i == 0 ? "\n    " : ",\n    ") + QuantityJson(reading.quantities[i]);
        }
        return out + "\n  }\n}\n";
    }
    if (form == OutputFormat::Csv) {
        return format::CsvLine(ReadingColumnNames()) +
               format::CsvLine(ReadingFieldTexts(&reading.settings, &reading));
    }
    std::size_t keyWidth = 0;
    std::size_t textWidth = 0;
    for (const Measurement& m : reading.quantities) {
        keyWidth = std::max(keyWidth, std::string(m.key).size());
        textWidth = std::max(textWidth, m.text.size());
    }
    std::string out = "Settings\n" + SettingsTable(reading.settings, line) + "Measurements\n";
    for (const Measurement& m : reading.quantities) {
        out += "  " + PadRight(m.key, keyWidth + 2) + PadLeft(m.text, textWidth) + "\n";
    }
    return out;
}

std::string WatchCsvHeader() {
    return CsvHeaderLine();
}

WatchPoll JudgeWatchPoll(const ExchangeOutcome& settings, const ExchangeOutcome& values) {
    WatchPoll poll;
    if (settings.ok) {
        poll.settings = meter::ParseSettingsBlock(settings.Data());
    }
    if (settings.ok && values.ok) {
        poll.reading =
            meter::BuildReading(*poll.settings, values.Data(), meter::kPowerScaleAfterSettingsRead);
        return poll;
    }
    const ExchangeOutcome& failed = settings.ok ? values : settings;
    if (failed.portError) {
        poll.portError = failed.portError;
        poll.reasonKey = ReasonKey(FailureReason::PortError);
        poll.reason =
            "port error: " + PortErrorWords(*failed.portError) + "; retrying every second";
    } else {
        poll.reasonKey = ReasonKey(failed.verdict.reason);
        poll.reason = std::string(settings.ok ? "measurements: " : "settings: ") +
                      ReasonWords(failed.verdict);
    }
    return poll;
}

PollRecord PollRecordOf(const std::string& time, const WatchPoll& poll) {
    PollRecord record;
    record.time = time;
    record.ok = poll.reading.has_value();
    record.reasonKey = poll.reasonKey;
    record.reasonText = poll.reason;
    record.settings = poll.settings;
    record.reading = poll.reading ? &*poll.reading : nullptr;
    record.address = poll.address;
    return record;
}

std::string WatchRecord(OutputFormat form, const std::string& time, const WatchPoll& poll) {
    const PollRecord record = PollRecordOf(time, poll);
    return form == OutputFormat::Jsonl ? JsonRecordLine(record) : CsvRecordLine(record);
}

}  // namespace cli
