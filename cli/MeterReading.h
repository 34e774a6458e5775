// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/MeterSession.h"
#include "meter/Reading.h"

namespace cli {

// The settings as label and value: "address" "1", "wiring" "0 (3p4w-unbalanced)", ...
std::vector<std::pair<std::string, std::string>> SettingsRows(const meter::SettingsBlock& settings);

// "  address           1\n..." for a terminal.
std::string SettingsTable(const meter::SettingsBlock& settings);

// The whole reading for `read`: table, one JSON object or a csv header and row.
std::string FormatReading(const meter::Reading& reading, OutputFormat form);

// One poll of `watch` from the outcomes of its two reads; the values are looked at only when
// the settings came.
struct WatchPoll {
    std::optional<meter::SettingsBlock> settings;
    std::optional<meter::Reading> reading;  // when both came
    std::string reasonKey;                  // ReasonKey of the failed read
    std::string reason;                     // which read failed and why, in English
    std::optional<PortError> portError;
};
WatchPoll JudgeWatchPoll(const ExchangeOutcome& settings, const ExchangeOutcome& values);

// Records of `watch`, each one line with its newline: the header of the csv form, and a
// record in the csv or jsonl form.
std::string WatchCsvHeader();
std::string WatchRecord(OutputFormat form, const std::string& time, const WatchPoll& poll);

}  // namespace cli
