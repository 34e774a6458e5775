// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <memory>
#include <string>

#include "cli/sinks/MqttPublisher.h"
#include "cli/sinks/WatchSink.h"

namespace cli {

// watch's polls to an MQTT broker: one connection per meter (each with its own last will),
// opened at the meter's first poll.
class MqttSink : public WatchSink {
public:
    MqttSink(MqttConnection connection, bool haDiscovery);
    void Polled(const WatchEvent& event) override;
    // Gives each connection a few seconds to deliver what waits, then says what came of it.
    void Finished() override;

private:
    MqttConnection m_connection;
    bool m_haDiscovery;
    std::map<std::string, std::unique_ptr<MqttPublisher>> m_publishers;
};

// The sink for --mqtt, or null with *error saying why it cannot start (a bad credentials file,
// a CA file that cannot be read).
std::unique_ptr<WatchSink> MakeMqttSink(const CliOptions& options, std::string* error);

}  // namespace cli
