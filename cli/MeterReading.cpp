// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/MeterReading.h"

#include <algorithm>

#include "meter/MeterMap.h"
#include "meter/SystemParams.h"

namespace {

Cell Number(long long value) {
    return {std::to_string(value), true};
}

Cell Text(std::string text) {
    return {std::move(text), false};
}

// A number cell with no text is null in JSON and empty in csv.
Cell Missing() {
    return {{}, true};
}

std::string ColumnOf(const MeasurementColumn& m) {
    return std::string(m.key) + (m.unit[0] != '\0' ? std::string("_") + m.unit : std::string());
}

const char* WiringName(std::uint8_t code) {
    for (const meter::WiringMode& mode : meter::WiringModes()) {
        if (mode.code == code) {
            return mode.name.data();
        }
    }
    return nullptr;
}

std::string JsonCell(const Cell& cell) {
    if (cell.number) {
        return cell.text.empty() ? "null" : cell.text;
    }
    return JsonString(cell.text);
}

std::string SettingsJson(const meter::SettingsBlock& settings) {
    std::string out = "{";
    for (const auto& [name, cell] : SettingFields(settings)) {
        out += (out.size() > 1 ? ", " : "") + JsonString(name) + ": " + JsonCell(cell);
    }
    return out + "}";
}

std::string QuantityJson(const Measurement& m) {
    return JsonString(m.key) + ": {\"value\": " + JsonNumber(m.value) +
           ", \"unit\": " + JsonString(m.unit) + ", \"text\": " + JsonString(m.text) + "}";
}

// The csv columns of a reading, without its values.
const std::vector<std::string>& ReadingColumns() {
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> names;
        for (const auto& field : SettingFields(meter::SettingsBlock{})) {
            names.push_back(field.first);
        }
        for (const MeasurementColumn& m : MeasurementColumns()) {
            names.push_back(ColumnOf(m));
        }
        return names;
    }();
    return columns;
}

std::vector<std::string> ReadingValues(const meter::Reading& reading) {
    std::vector<std::string> values;
    for (const auto& field : SettingFields(reading.settings)) {
        values.push_back(CsvField(field.second.text));
    }
    for (const Measurement& m : reading.quantities) {
        values.push_back(JsonNumber(m.value));
    }
    return values;
}

std::string Joined(const std::vector<std::string>& fields) {
    std::string line;
    for (const std::string& field : fields) {
        line += (line.empty() ? "" : ",") + field;
    }
    return line;
}

}  // namespace

std::vector<std::pair<std::string, Cell>> SettingFields(const meter::SettingsBlock& s) {
    const char* wiring = WiringName(s.wiring);
    const std::optional<int> baud = meter::BaudOfCode(s.baudCode);
    const std::optional<int> parity = meter::ParityOfCode(s.parityCode);
    const int scale = DecimalScaleFor(s.exponent).value_or(0);
    return {
        {"address", Number(s.address)},
        {"wiring", Number(s.wiring)},
        {"wiring_name", wiring != nullptr ? Text(wiring) : Text("unknown")},
        {"pt", Number(s.pt)},
        {"ct", Number(s.ct)},
        {"accuracy", Number(s.accuracy)},
        {"accuracy_class", Text(s.accuracy == 0 ? "0.5" : "0.2")},
        {"baud", baud ? Number(*baud) : Missing()},
        {"parity", parity ? Text(ParityName(*parity)) : Text("unknown")},
        {"decimal_exponent", Number(s.exponent)},
        {"byte11", Number(s.shown)},
        {"summary", Text(SystemParamSummary(s.shown, s.accuracy, scale))},
    };
}

std::string SettingsTable(const meter::SettingsBlock& s) {
    const char* wiring = WiringName(s.wiring);
    const std::optional<int> baud = meter::BaudOfCode(s.baudCode);
    const std::optional<int> parity = meter::ParityOfCode(s.parityCode);
    const std::pair<const char*, std::string> lines[] = {
        {"address", std::to_string(s.address)},
        {"wiring",
         std::to_string(s.wiring) + " (" + (wiring != nullptr ? wiring : "unknown") + ")"},
        {"PT", std::to_string(s.pt)},
        {"CT", std::to_string(s.ct)},
        {"accuracy class", s.accuracy == 0 ? "0.5" : "0.2"},
        {"baud", baud ? std::to_string(*baud) : "code " + std::to_string(s.baudCode)},
        {"parity", parity ? ParityName(*parity) : "code " + std::to_string(s.parityCode)},
        {"decimal exponent", std::to_string(s.exponent) + " (shown, not applied)"},
        {"byte 11", std::to_string(s.shown) + " (shown, not applied)"},
    };
    std::string out;
    for (const auto& [label, value] : lines) {
        out += "  " + PadRight(label, 18) + value + "\n";
    }
    return out;
}

std::string FormatReading(const meter::Reading& reading, OutputFormat format) {
    if (format == OutputFormat::Json || format == OutputFormat::Jsonl) {
        std::string out =
            "{\n  \"settings\": " + SettingsJson(reading.settings) + ",\n  \"quantities\": {";
        for (std::size_t i = 0; i < reading.quantities.size(); ++i) {
            out += (i == 0 ? "\n    " : ",\n    ") + QuantityJson(reading.quantities[i]);
        }
        return out + "\n  }\n}\n";
    }
    if (format == OutputFormat::Csv) {
        return Joined(ReadingColumns()) + "\n" + Joined(ReadingValues(reading)) + "\n";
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
    std::vector<std::string> columns{"time", "ok", "reason"};
    columns.insert(columns.end(), ReadingColumns().begin(), ReadingColumns().end());
    return Joined(columns) + "\n";
}

std::string WatchRecord(OutputFormat format, const std::string& time, const meter::Reading* reading,
                        const std::string& reason) {
    if (format == OutputFormat::Jsonl) {
        std::string out = "{\"time\": " + JsonString(time) +
                          ", \"ok\": " + (reading != nullptr ? "true" : "false");
        if (reading == nullptr) {
            return out + ", \"reason\": " + JsonString(reason) + "}\n";
        }
        out += ", \"settings\": " + SettingsJson(reading->settings) + ", \"quantities\": {";
        for (std::size_t i = 0; i < reading->quantities.size(); ++i) {
            out += (i == 0 ? "" : ", ") + QuantityJson(reading->quantities[i]);
        }
        return out + "}}\n";
    }
    std::vector<std::string> fields{CsvField(time), reading != nullptr ? "1" : "0",
                                    CsvField(reason)};
    if (reading != nullptr) {
        for (std::string& value : ReadingValues(*reading)) {
            fields.push_back(std::move(value));
        }
    } else {
        fields.resize(ReadingColumns().size() + 3);
    }
    return Joined(fields) + "\n";
}
