// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "core/FailureReason.h"
#include "meter/Reading.h"
#include "res/TextLookup.h"

// The log file's rows: one per timer-1 tick, in the columns meterctl watch writes
// (core/PollRecord.h), each row ending in a line break.

// "time,ok,reason,reason_text,address,...,voltage_a_V,...".
std::string CsvHeader();

struct CsvTick {
    std::string timestamp;  // ISO 8601 with milliseconds and offset
    // What the window knows of the meter's settings (a reading brings its own).
    std::optional<meter::SettingsBlock> settings;
    std::optional<meter::Reading> reading;  // empty for a failed tick
    ReplyVerdict verdict;                   // why a failed tick decoded nothing
};
// The reason's text is the window's short text through `lookup`.
std::string CsvRow(const CsvTick& tick, TextLookup lookup = SourceText);
