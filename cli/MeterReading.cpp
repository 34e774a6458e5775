// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/MeterReading.h"

#include "core/PortErrorText.h"
#include "core/ReasonWords.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "cli/CliText.h"
#include "cli/OutputRows.h"
#include "core/PollRecord.h"
#include "core/ReadingFields.h"
#include "core/ReasonKey.h"
#include "format/Csv.h"
#include "meter/MeterMap.h"

namespace cli {

std::vector<std::pair<std::string, std::string>> SettingsRows(const meter::SettingsBlock& s) {
    const std::optional<int> baud = meter::BaudOfCode(s.baudCode);
    const std::optional<int> parity = meter::ParityOfCode(s.parityCode);
    return {
        {"address", std::to_string(s.address)},
        {"wiring", std::to_string(s.wiring) + " (" + WiringName(s.wiring) + ")"},
        {"PT", std::to_string(s.pt)},
        {"CT", std::to_string(s.ct)},
        {"accuracy class", AccuracyClass(s.accuracy)},
        {"baud", baud ? std::to_string(*baud) : "code " + std::to_string(s.baudCode)},
        {"parity", parity ? ParityName(*parity) : "code " + std::to_string(s.parityCode)},
        {"decimal exponent", std::to_string(s.exponent) + " (shown, not applied)"},
        {"byte 11", std::to_string(s.shown) + " (shown, not applied)"},
    };
}

std::string SettingsTable(const meter::SettingsBlock& s) {
    std::string out;
    for (const auto& [label, value] : SettingsRows(s)) {
        out += "  " + PadRight(label, 18) + value + "\n";
    }
    return out;
}

std::string FormatReading(const meter::Reading& reading, OutputFormat form) {
    if (form == OutputFormat::Json || form == OutputFormat::Jsonl) {
        std::string out = "{\n  \"settings\": " + SettingsJson(reading.settings) +
                          ",\n  \"power_scale\": " + std::to_string(reading.powerScale) +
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
    std::string out = "Settings\n" + SettingsTable(reading.settings) + "Measurements\n";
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
        poll.reason = "port error: " + PortErrorText(*failed.portError, MeterctlPortWords) +
                      "; retrying every second";
    } else {
        poll.reasonKey = ReasonKey(failed.verdict.reason);
        poll.reason = std::string(settings.ok ? "measurements: " : "settings: ") +
                      ReasonWords(failed.verdict);
    }
    return poll;
}

std::string WatchRecord(OutputFormat form, const std::string& time, const WatchPoll& poll) {
    PollRecord record;
    record.time = time;
    record.ok = poll.reading.has_value();
    record.reasonKey = poll.reasonKey;
    record.reasonText = poll.reason;
    record.settings = poll.settings;
    record.reading = poll.reading ? &*poll.reading : nullptr;
    return form == OutputFormat::Jsonl ? JsonRecordLine(record) : CsvRecordLine(record);
}

}  // namespace cli
