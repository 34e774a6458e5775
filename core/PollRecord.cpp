// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PollRecord.h"

#include "core/ReadingFields.h"
#include "format/Csv.h"
#include "format/Json.h"

namespace {

constexpr const char* kRecordColumns[] = {"time", "ok", "reason", "reason_text"};

// The settings a record shows: those the reading was scaled with, else those known.
const meter::SettingsBlock* SettingsOf(const PollRecord& record) {
    if (record.reading != nullptr) {
        return &record.reading->settings;
    }
    return record.settings ? &*record.settings : nullptr;
}

}  // namespace

std::vector<std::string> ReadingColumnNames() {
    std::vector<std::string> names(SettingFieldNames().begin(), SettingFieldNames().end());
    names.emplace_back("power_scale");
    for (const MeasurementColumn& column : MeasurementColumns()) {
        names.push_back(QuantityColumnName(column));
    }
    return names;
}

std::vector<std::string> ReadingFieldTexts(const meter::SettingsBlock* settings,
                                           const meter::Reading* reading) {
    std::vector<std::string> fields;
    fields.reserve(ReadingColumnNames().size());
    if (settings != nullptr) {
        for (SettingField& field : SettingFields(*settings)) {
            fields.push_back(std::move(field.text));
        }
    } else {
        fields.resize(SettingFieldNames().size());
    }
    fields.push_back(reading != nullptr ? std::to_string(reading->powerScale) : std::string());
    if (reading != nullptr) {
        for (const Measurement& m : reading->quantities) {
            fields.push_back(QuantityValueText(m));
        }
    }
    fields.resize(SettingFieldNames().size() + 1 + MeasurementColumns().size());
    return fields;
}

std::string CsvHeaderLine() {
    std::vector<std::string> columns(std::begin(kRecordColumns), std::end(kRecordColumns));
    for (std::string& name : ReadingColumnNames()) {
        columns.push_back(std::move(name));
    }
    return format::CsvLine(columns);
}

std::string CsvRecordLine(const PollRecord& record) {
    std::vector<std::string> fields{record.time, record.ok ? "1" : "0", record.reasonKey,
                                    record.reasonText};
    const meter::SettingsBlock* settings = SettingsOf(record);
    for (std::string& field : ReadingFieldTexts(settings, record.reading)) {
        fields.push_back(std::move(field));
    }
    // A failed poll of a meter among several still says which one it was.
    if (settings == nullptr && record.address) {
        fields[std::size(kRecordColumns)] = std::to_string(*record.address);
    }
    return format::CsvLine(fields);
}

std::string JsonRecordLine(const PollRecord& record, QuantityUnits units) {
    std::string out = "{\"time\": " + format::JsonString(record.time) +
                      ", \"ok\": " + (record.ok ? "true" : "false") +
                      ", \"reason\": " + format::JsonString(record.reasonKey) +
                      ", \"reason_text\": " + format::JsonString(record.reasonText);
    if (record.address) {
        out += ", \"address\": " + std::to_string(*record.address);
    }
    if (const meter::SettingsBlock* settings = SettingsOf(record)) {
        out += ", \"settings\": " + SettingsJson(*settings);
    }
    if (record.reading != nullptr) {
        out += ", \"power_scale\": " + std::to_string(record.reading->powerScale) +
               ", \"quantities\": {";
        for (std::size_t i = 0; i < record.reading->quantities.size(); ++i) {
            out += (i == 0 ? "" : ", ") + QuantityJson(record.reading->quantities[i], units);
        }
        out += "}";
    }
    return out + "}\n";
}
