// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sinks/MqttMessages.h"

#include <optional>
#include <string_view>

#include "core/PollRecord.h"
#include "core/ReadingFields.h"
#include "format/Json.h"
#include "meter/MeasurementDecoder.h"
#include "meter/Units.h"

namespace cli {

namespace {

constexpr std::string_view kTopicRoot = "metermonitor/";
constexpr const char* kProgram = "metermonitor";
constexpr const char* kVersion = METERCTL_VERSION;

struct UnitKind {
    meter::Unit unit;
    const char* deviceClass;
    const char* stateClass;
};

// Home Assistant validates a unit against its class; it takes the SI spelling (var, varh).
constexpr UnitKind kUnitKinds[] = {
    {meter::Unit::Volt, "voltage", "measurement"},
    {meter::Unit::Ampere, "current", "measurement"},
    {meter::Unit::Watt, "power", "measurement"},
    {meter::Unit::VoltAmpere, "apparent_power", "measurement"},
    {meter::Unit::Var, "reactive_power", "measurement"},
    {meter::Unit::None, "power_factor", "measurement"},
    {meter::Unit::Hertz, "frequency", "measurement"},
    {meter::Unit::WattHour, "energy", "total_increasing"},
    {meter::Unit::VarHour, "reactive_energy", "total_increasing"},
};

// "line_voltage_ca" -> "Line voltage CA": a phase or a pair of phases in capitals.
std::string SensorName(std::string_view key) {
    std::string out;
    while (!key.empty()) {
        const std::size_t end = key.find('_');
        std::string word(key.substr(0, end));
        const bool phases = word.size() <= 2 && word.find_first_not_of("abc") == std::string::npos;
        for (char& c : word) {
            if (phases || (out.empty() && &c == &word[0])) {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        out += (out.empty() ? "" : " ") + word;
        key = end == std::string_view::npos ? std::string_view() : key.substr(end + 1);
    }
    return out;
}

std::string Field(const char* name, const std::string& value) {
    return format::JsonString(name) + ": " + format::JsonString(value);
}

}  // namespace

std::string MqttStateTopic(const std::string& meter) {
    return std::string(kTopicRoot) + meter + "/state";
}

std::string MqttStatusTopic(const std::string& meter) {
    return std::string(kTopicRoot) + meter + "/status";
}

std::string MqttQuantityTopic(const std::string& meter, const std::string& key) {
    return std::string(kTopicRoot) + meter + "/" + key;
}

MqttRecord MqttRecordOf(const std::string& time, const WatchPoll& poll) {
    const PollRecord record = PollRecordOf(time, poll);
    MqttRecord out;
    // Units as the discovery configs give them: what other programs read them against.
    out.state = JsonRecordLine(record, QuantityUnits::Si);
    out.state.pop_back();       // the line break
    out.state.shrink_to_fit();  // built piece by piece: up to twice its size held otherwise
    if (poll.reading) {
        out.values.reserve(poll.reading->quantities.size());
        for (const Measurement& m : poll.reading->quantities) {
            out.values.push_back(QuantityValueText(m));
        }
    }
    return out;
}

MqttMessage MqttRecordMessage(const std::string& meter, const MqttRecord& record,
                              std::size_t index) {
    if (index == 0) {
        return {MqttStateTopic(meter), record.state, false};
    }
    return {MqttQuantityTopic(meter, MeasurementColumns()[index - 1].key), record.values[index - 1],
            false};
}

MqttMessage MqttStatusMessage(const std::string& meter, bool online) {
    return {MqttStatusTopic(meter), online ? kMqttOnline : kMqttOffline, true};
}

HaSensorKind HaSensorKindOfUnit(const std::string& unit) {
    const std::optional<meter::Unit> known = meter::UnitOfKey(unit);
    for (const UnitKind& entry : kUnitKinds) {
        if (known == entry.unit) {
            return {entry.deviceClass, entry.stateClass, meter::SiUnit(entry.unit)};
        }
    }
    return {"", "measurement", ""};
}

std::vector<MqttMessage> HaDiscoveryMessages(const std::string& meter, std::uint8_t address,
                                             const std::string& line) {
    // The meter's own maker and firmware cannot be read from it: the device is the meter as
    // metermonitor reads it, and the origin says which program sent the config.
    const std::string device =
        "{\"identifiers\": [" + format::JsonString("metermonitor_" + meter) + "], " +
        Field("name", "Meter " + meter) + ", " + Field("manufacturer", kProgram) + ", " +
        Field("model",
              "three-phase power meter, address " + std::to_string(address) + " on " + line) +
        ", " + Field("sw_version", kVersion) + "}";
    // Appended piece by piece: GCC 12 sees a false overlap in "literal + string".
    std::string origin(1, '{');
    origin.append(Field("name", kProgram)).append(", ").append(Field("sw_version", kVersion));
    origin += '}';
    std::vector<MqttMessage> out;
    for (const MeasurementColumn& column : MeasurementColumns()) {
        const HaSensorKind kind = HaSensorKindOfUnit(column.unit);
        const std::string id = "metermonitor_" + meter + "_" + column.key;
        std::string config(1, '{');
        config += Field("name", SensorName(column.key)) + ", " + Field("unique_id", id) + ", " +
                  Field("state_topic", MqttQuantityTopic(meter, column.key)) + ", " +
                  Field("availability_topic", MqttStatusTopic(meter)) + ", " +
                  Field("payload_available", kMqttOnline) + ", " +
                  Field("payload_not_available", kMqttOffline) + ", " +
                  Field("state_class", kind.stateClass);
        if (kind.deviceClass[0] != '\0') {
            config += ", ";
            config += Field("device_class", kind.deviceClass);
        }
        if (kind.unit[0] != '\0') {
            config += ", ";
            config += Field("unit_of_measurement", kind.unit);
        }
        config += ", \"device\": ";
        config += device;
        config += ", \"origin\": ";
        config += origin;
        config += '}';
        out.push_back({"homeassistant/sensor/metermonitor_" + meter + "/" + column.key + "/config",
                       std::move(config), true});
    }
    return out;
}

}  // namespace cli
