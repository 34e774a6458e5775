// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/OutputRows.h"
#include "meter/Reading.h"

// Each setting by its stable name, in the order the forms list them.
std::vector<std::pair<std::string, Cell>> SettingFields(const meter::SettingsBlock& settings);
// "  address           1\n..." for a terminal.
std::string SettingsTable(const meter::SettingsBlock& settings);

// The whole reading for `read`: table, one JSON object or a csv header and row.
std::string FormatReading(const meter::Reading& reading, OutputFormat format);

// Records of `watch`, each one line with its newline; `reading` null for a failed poll,
// which carries its reason instead.
std::string WatchCsvHeader();
std::string WatchRecord(OutputFormat format, const std::string& time, const meter::Reading* reading,
                        const std::string& reason);
