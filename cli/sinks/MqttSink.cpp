// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sinks/MqttSink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "cli/commands/CommandSupport.h"
#include "cli/sinks/MqttMessages.h"

namespace cli {

namespace {

constexpr std::chrono::milliseconds kDeliveryGrace{5000};

}  // namespace

bool MeterAvailability::Polled(bool ok, bool portError) {
    m_failedInARow = ok ? 0 : m_failedInARow + 1;
    if (ok) {
        m_online = true;
    } else if (portError || m_failedInARow >= kFailuresToOffline) {
        m_online = false;
    }
    return m_online;
}

MqttSink::MqttSink(MqttConnection connection, bool haDiscovery)
    : m_connection(std::move(connection)), m_haDiscovery(haDiscovery) {}

void MqttSink::Polled(const WatchEvent& event) {
    Meter& meter = m_meters[event.meter];
    if (!meter.publisher) {
        meter.publisher = std::make_unique<MqttPublisher>(
            m_connection, event.meter,
            m_haDiscovery ? HaDiscoveryMessages(event.meter, event.address, event.line)
                          : std::vector<MqttMessage>{});
    }
    const bool portError = event.poll->portError.has_value();
    meter.publisher->SetOnline(
        meter.availability.Polled(event.poll->reading.has_value(), portError));
    if (portError) {
        // Every meter of the line is out of reach with its port.
        for (auto& [id, other] : m_meters) {
            other.availability.LineLost();
            other.publisher->SetOnline(false);
        }
    }
    if (meter.publisher->Push(MqttRecordOf(event.time, *event.poll))) {
        Note("mqtt " + event.meter + ": " + std::to_string(m_connection.queueBound) +
             " records wait for the broker; the oldest are dropped from now on, counted in the "
             "summary");
    }
}

void MqttSink::Finished() {
    for (auto& [meter, entry] : m_meters) {
        entry.publisher->Finish(kDeliveryGrace);
        const MqttPublisher::Totals totals = entry.publisher->Counts();
        Note("mqtt " + meter + ": " + std::to_string(totals.delivered) + " records delivered, " +
             std::to_string(totals.dropped) + " dropped, " + std::to_string(totals.waiting) +
             " not delivered");
    }
}

std::unique_ptr<WatchSink> MakeMqttSink(const CliOptions& o, std::string* error) {
    MqttConnection connection;
    const std::optional<MqttBroker> broker = ParseMqttUrl(o.mqttUrl, error);
    if (!broker) {
        return nullptr;
    }
    connection.broker = *broker;
    connection.caFile = o.mqttCa;
    if (!o.mqttCa.empty() && access(o.mqttCa.c_str(), R_OK) != 0) {
        *error = "cannot read the CA file " + o.mqttCa + ": " + std::strerror(errno);
        return nullptr;
    }
    connection.login = ReadMqttLogin(o.mqttCredentials, error);
    if (!error->empty()) {
        return nullptr;
    }
    connection.queueBound = o.mqttQueue;
    return std::make_unique<MqttSink>(std::move(connection), o.haDiscovery);
}

}  // namespace cli
