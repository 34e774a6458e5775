// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "meter/Reading.h"

// The settings and quantities of a reading as the records of the window's log and of
// meterctl name and write them.

// One setting: a number (written bare in JSON; missing when its text is empty: null in
// JSON, an empty CSV field) or a text.
struct SettingField {
    const char* name;
    std::string text;
    bool number;
};

// "address", "wiring", "wiring_name", "pt", "ct", "accuracy", "accuracy_class", "baud",
// "parity", "decimal_exponent", "byte11", "summary".
std::span<const char* const> SettingFieldNames();
// The settings in the order of SettingFieldNames.
std::vector<SettingField> SettingFields(const meter::SettingsBlock& settings);

// "none", "odd", "even" for the host's parity index; "?" for another.
const char* ParityName(int parity);
// The wiring mode's short name, "unknown" for a code no mode has.
const char* WiringName(std::uint8_t code);
// "0.5" for accuracy flag 0, "0.2" otherwise.
const char* AccuracyClass(std::uint8_t accuracy);

// "voltage_a_V", "power_factor_a": the key and, when there is one, the unit.
std::string QuantityColumnName(const MeasurementColumn& column);
// A value with the decimals the window's text gives its unit ("231.96").
std::string QuantityValueText(const Measurement& measurement);

// {"address": 1, "wiring": 0, ...}
std::string SettingsJson(const meter::SettingsBlock& settings);
// How a quantity's unit is spelt in JSON: as its key, the records' and `read`'s ("Var",
// "1.2345 KVar"), or as SI spells it ("var", "1.2345 kvar"), for what other programs read
// units from (MQTT).
enum class QuantityUnits { Keys, Si };

// "voltage_a": {"value": 231.96, "unit": "V", "text": "231.96 V", "resolution": 0.01}
std::string QuantityJson(const Measurement& measurement, QuantityUnits units = QuantityUnits::Keys);
