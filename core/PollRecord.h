// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ReadingFields.h"
#include "meter/Reading.h"

// One poll as the window's log and meterctl watch record it: the same columns in the same
// order for both programs.

struct PollRecord {
    std::string time;        // ISO 8601 with milliseconds and offset
    bool ok = false;         // the poll decoded a reading
    std::string reasonKey;   // ReasonKey of a failed poll; "" when ok
    std::string reasonText;  // the same in the program's language
    // What the program knows of the meter's settings; a reading brings its own.
    std::optional<meter::SettingsBlock> settings;
    const meter::Reading* reading = nullptr;  // null for a failed poll
    // The address polled, when the record names it (watch does, for one meter of several
    // above all): the address column shows it while no settings are known, and JSON has it
    // as "address" after "reason_text".
    std::optional<std::uint8_t> address;
};

// "time,ok,reason,reason_text,address,...,summary,power_scale,voltage_a_V,..." with its line
// break.
std::string CsvHeaderLine();
// The record under that header: the settings known, the values with the decimals of the
// window's text in their base units, empty fields for what is not known.
std::string CsvRecordLine(const PollRecord& record);
// {"time": ..., "ok": ..., "reason": ..., "reason_text": ..., "settings": {...}, "power_scale":
// 4, "quantities": {...}} on one line with its line break; settings and quantities only when
// known.
std::string JsonRecordLine(const PollRecord& record, QuantityUnits units = QuantityUnits::Keys);

// The columns after time, ok, reason and reason_text: the settings, the power scale, the 34
// values.
std::vector<std::string> ReadingColumnNames();
// Their fields for a reading (or only the settings, or nothing), unquoted.
std::vector<std::string> ReadingFieldTexts(const meter::SettingsBlock* settings,
                                           const meter::Reading* reading);
