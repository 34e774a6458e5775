// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/OutputRows.h"
#include "meter/MeasurementDecoder.h"

// The settings block (19 registers at 0x0300) as meterctl shows it.
struct MeterSettings {
    std::uint8_t address = 0;
    std::uint8_t wiring = 0;
    std::uint16_t pt = 0;
    std::uint16_t ct = 0;
    std::uint8_t accuracy = 0;  // 0 class 0.5, else class 0.2
    std::uint8_t baudCode = 0;  // the meter's own codes
    std::uint8_t parityCode = 0;
    std::uint8_t exponent = 0;  // shown, not applied
    std::uint8_t shown = 0;     // byte 11, shown, not applied
};

// The 38 data bytes of a settings reply.
MeterSettings SettingsOfBlock(const std::uint8_t* data);

// The settings and the 34 quantities, decoded as a window tick does: PT and CT from the
// settings block, power scale 4.
struct MeterReading {
    MeterSettings settings;
    std::vector<Measurement> quantities;
};
MeterReading DecodeReading(const std::uint8_t* settingsData, const std::uint8_t* measureData);

// Each setting by its stable name, in the order the forms list them.
std::vector<std::pair<std::string, Cell>> SettingFields(const MeterSettings& settings);
// "  address           1\n..." for a terminal.
std::string SettingsTable(const MeterSettings& settings);

// The whole reading for `read`: table, one JSON object or a csv header and row.
std::string FormatReading(const MeterReading& reading, OutputFormat format);

// Records of `watch`, each one line with its newline; `reading` null for a failed poll,
// which carries its reason instead.
std::string WatchCsvHeader();
std::string WatchRecord(OutputFormat format, const std::string& time, const MeterReading* reading,
                        const std::string& reason);
