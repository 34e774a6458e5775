// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/session/MeterReading.h"

namespace cli {

// What watch sends a broker: topics, payloads and the Home Assistant discovery configs. Pure:
// nothing here talks to a broker.

struct MqttMessage {
    std::string topic;
    std::string payload;
    bool retain = false;
};

// One poll as it waits for the broker, kept small (a queue holds thousands): the state
// message's JSON and the quantities' value texts in the order of MeasurementColumns(), none
// for a failed poll. The topics are made when the messages are sent.
struct MqttRecord {
    std::string state;
    std::vector<std::string> values;

    std::size_t MessageCount() const { return 1 + values.size(); }
};

inline constexpr const char* kMqttOnline = "online";
inline constexpr const char* kMqttOffline = "offline";

// metermonitor/<meter>/state, metermonitor/<meter>/status, metermonitor/<meter>/<key>.
std::string MqttStateTopic(const std::string& meter);
std::string MqttStatusTopic(const std::string& meter);
std::string MqttQuantityTopic(const std::string& meter, const std::string& key);

// The record of one poll: the state is the jsonl record of watch on one line without its
// line break (time, ok, reason, reason_text, settings, power_scale, quantities), its units
// spelt as SI spells them, as the discovery configs give them (var, not Var; kVA, not KVA).
MqttRecord MqttRecordOf(const std::string& time, const WatchPoll& poll);
// Message `index` of a record: 0 the state, then one plain number per quantity. None retained.
MqttMessage MqttRecordMessage(const std::string& meter, const MqttRecord& record,
                              std::size_t index);

// The retained status: online after connecting, offline as the last will and on a clean end.
MqttMessage MqttStatusMessage(const std::string& meter, bool online);

// One retained config per quantity under homeassistant/sensor/metermonitor_<meter>/<key>/config,
// each pointing at the quantity's own topic, with the meter's status as its availability, the
// device (the meter as metermonitor reads it) and the origin (this program and its version).
std::vector<MqttMessage> HaDiscoveryMessages(const std::string& meter, std::uint8_t address,
                                             const std::string& line);

// Home Assistant's device_class and unit (its SI spelling) for a quantity's base unit, given by
// its key: a power factor has no unit. Empty where there is none.
struct HaSensorKind {
    const char* deviceClass;
    const char* stateClass;
    const char* unit;
};
HaSensorKind HaSensorKindOfUnit(const std::string& unit);

}  // namespace cli
