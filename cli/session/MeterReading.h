// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/options/CliOptions.h"
#include "cli/session/MeterSession.h"
#include "core/PollRecord.h"
#include "meter/Reading.h"

namespace cli {

// The line a reading was answered on; over a gateway it is not known here.
struct AnsweredLine {
    int baud = 9600;
    int parity = 0;
};

// Whether the settings block names the line the meter answered on. Its baud and parity
// registers are inferred: a meter of another make may hold anything there (0: "1200 baud").
bool BaudAgrees(const meter::SettingsBlock& settings, const AnsweredLine& line);
bool ParityAgrees(const meter::SettingsBlock& settings, const AnsweredLine& line);
// One line for stderr when they disagree, else empty.
std::string LineDisagreement(const meter::SettingsBlock& settings, const AnsweredLine& line);

// The settings as label and value: "address" "1", "wiring" "0 (3p4w-unbalanced)", ...; with
// the answered line, a baud or parity that disagrees with it is marked.
std::vector<std::pair<std::string, std::string>> SettingsRows(
    const meter::SettingsBlock& settings, const std::optional<AnsweredLine>& line = std::nullopt);

// "  address           1\n..." for a terminal; with the answered line, a baud or parity that
// disagrees with it is marked.
std::string SettingsTable(const meter::SettingsBlock& settings,
                          const std::optional<AnsweredLine>& line = std::nullopt);

// The whole reading for `read`: table, one JSON object or a csv header and row. With the
// answered line the table marks a disagreement and the JSON has a "line" object.
std::string FormatReading(const meter::Reading& reading, OutputFormat form,
                          const std::optional<AnsweredLine>& line = std::nullopt);

// One poll of `watch` from the outcomes of its two reads; the values are looked at only when
// the settings came.
struct WatchPoll {
    std::optional<meter::SettingsBlock> settings;
    std::optional<meter::Reading> reading;  // when both came
    std::string reasonKey;                  // ReasonKey of the failed read
    std::string reason;                     // which read failed and why, in English
    std::optional<PortError> portError;
    // The address polled, for the record to carry; watch always sets it.
    std::optional<std::uint8_t> address;
};
WatchPoll JudgeWatchPoll(const ExchangeOutcome& settings, const ExchangeOutcome& values);

// Records of `watch`, each one line with its newline: the header of the csv form, and a
// record in the csv or jsonl form.
std::string WatchCsvHeader();
std::string WatchRecord(OutputFormat form, const std::string& time, const WatchPoll& poll);
// The record of a poll as both the records and what they are handed to carry it; it points
// into `poll`, which must outlive it.
PollRecord PollRecordOf(const std::string& time, const WatchPoll& poll);

}  // namespace cli
