// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <memory>
#include <string>

#include "cli/sinks/MqttPublisher.h"
#include "cli/sinks/WatchSink.h"

namespace cli {

// Whether a meter's values are live for those who read them from the broker: not after 3
// failed polls in a row, nor after the line's port went away (the last values would stay on
// show as if fresh); again at its next good poll.
class MeterAvailability {
public:
    static constexpr int kFailuresToOffline = 3;
    // A poll of this meter; true when it is online after it.
    bool Polled(bool ok, bool portError);
    // The line's port went away under another meter's poll.
    void LineLost() { m_online = false; }
    bool Online() const { return m_online; }

private:
    int m_failedInARow = 0;
    bool m_online = true;
};

// watch's polls to an MQTT broker: one connection per meter (each with its own last will),
// opened at the meter's first poll; each meter's status follows its MeterAvailability.
class MqttSink : public WatchSink {
public:
    MqttSink(MqttConnection connection, bool haDiscovery);
    void Polled(const WatchEvent& event) override;
    // Gives each connection a few seconds to deliver what waits, then says what came of it.
    void Finished() override;

private:
    MqttConnection m_connection;
    bool m_haDiscovery;
    struct Meter {
        std::unique_ptr<MqttPublisher> publisher;
        MeterAvailability availability;
    };
    std::map<std::string, Meter> m_meters;
};

// The sink for --mqtt, or null with *error saying why it cannot start (a bad credentials file,
// a CA file that cannot be read).
std::unique_ptr<WatchSink> MakeMqttSink(const CliOptions& options, std::string* error);

}  // namespace cli
