// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ReadingFields.h"

#include <iterator>
#include <optional>

#include "format/Json.h"
#include "format/Number.h"
#include "meter/MeterMap.h"
#include "meter/SystemParams.h"
#include "meter/Units.h"

namespace {

constexpr const char* kSettingNames[] = {
    "address", "wiring", "wiring_name",      "pt",     "ct",      "accuracy", "accuracy_class",
    "baud",    "parity", "decimal_exponent", "byte11", "summary",
};

constexpr const char* kParityNames[] = {"none", "odd", "even"};

std::string JsonValue(const SettingField& field) {
    if (!field.number) {
        return format::JsonString(field.text);
    }
    return field.text.empty() ? "null" : field.text;
}

}  // namespace

std::span<const char* const> SettingFieldNames() {
    return kSettingNames;
}

std::vector<SettingField> SettingFields(const meter::SettingsBlock& s) {
    const std::optional<int> baud = meter::BaudOfCode(s.baudCode);
    const std::optional<int> parity = meter::ParityOfCode(s.parityCode);
    const int scale = DecimalScaleFor(s.exponent).value_or(0);
    const auto number = [](long long value) { return std::to_string(value); };
    // In the order of kSettingNames.
    std::pair<std::string, bool> values[] = {
        {number(s.address), true},
        {number(s.wiring), true},
        {WiringName(s.wiring), false},
        {number(s.pt), true},
        {number(s.ct), true},
        {number(s.accuracy), true},
        {AccuracyClass(s.accuracy), false},
        {baud ? number(*baud) : std::string(), true},
        {parity ? ParityName(*parity) : "unknown", false},
        {number(s.exponent), true},
        {number(s.shown), true},
        {SystemParamSummary(s.shown, s.accuracy, scale), false},
    };
    static_assert(std::size(values) == std::size(kSettingNames));
    std::vector<SettingField> fields;
    for (std::size_t i = 0; i < std::size(values); ++i) {
        fields.push_back({kSettingNames[i], std::move(values[i].first), values[i].second});
    }
    return fields;
}

const char* ParityName(int parity) {
    return parity >= 0 && parity < static_cast<int>(std::size(kParityNames)) ? kParityNames[parity]
                                                                             : "?";
}

const char* WiringName(std::uint8_t code) {
    for (const meter::WiringMode& mode : meter::WiringModes()) {
        if (mode.code == code) {
            return mode.name.data();
        }
    }
    return "unknown";
}

const char* AccuracyClass(std::uint8_t accuracy) {
    return accuracy == 0 ? "0.5" : "0.2";
}

std::string QuantityColumnName(const MeasurementColumn& column) {
    return std::string(column.key) +
           (column.unit[0] != '\0' ? std::string("_") + column.unit : std::string());
}

std::string QuantityValueText(const Measurement& m) {
    return format::Fixed(m.value, DecimalsOfUnit(m.unit));
}

std::string SettingsJson(const meter::SettingsBlock& settings) {
    std::string out = "{";
    for (const SettingField& field : SettingFields(settings)) {
        out +=
            (out.size() > 1 ? ", " : "") + format::JsonString(field.name) + ": " + JsonValue(field);
    }
    return out + "}";
}

std::string QuantityJson(const Measurement& m, QuantityUnits units) {
    const std::optional<meter::Unit> unit = meter::UnitOfKey(m.unit);
    const bool si = units == QuantityUnits::Si && unit.has_value();
    return format::JsonString(m.key) + ": {\"value\": " + format::JsonNumber(m.value) +
           ", \"unit\": " + format::JsonString(si ? meter::SiUnit(*unit) : m.unit) +
           ", \"text\": " + format::JsonString(si ? meter::SiSpelt(m.text, *unit) : m.text) +
           ", \"resolution\": " + format::JsonNumber(m.resolution) + "}";
}
