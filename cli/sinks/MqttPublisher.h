// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/options/MqttSettings.h"
#include "cli/sinks/MqttMessages.h"

namespace cli {

struct MqttConnection {
    MqttBroker broker;
    std::string caFile;  // for mqtts: the CA's certificates; empty: the system's
    std::optional<MqttLogin> login;
    std::size_t queueBound = 10000;
};

// One meter's connection to the broker, on a thread of its own: the poll loop hands it records
// and never waits for the broker. Messages go with QoS 1, at most a window of them unacknowledged;
// a lost connection is given up whole (the library's own queue with it) and made anew after a
// growing pause, then the queue is sent again from its oldest unacknowledged message. The last
// will says offline on the meter's status topic; each connection first sends `greeting` (the
// discovery configs, or nothing) and then the status: online, unless the meter is offline.
class MqttPublisher {
public:
    MqttPublisher(MqttConnection connection, std::string meter, std::vector<MqttMessage> greeting);
    // Stops the thread and joins it, waiting a few seconds at most: a thread still held in a
    // connect the broker does not answer is then left to end by itself, silent, with its own
    // hold on the state it uses.
    ~MqttPublisher();
    MqttPublisher(const MqttPublisher&) = delete;
    MqttPublisher& operator=(const MqttPublisher&) = delete;

    // Queues the record; true when that dropped the oldest for the first time since the broker
    // was last reached (so the caller says it once per outage).
    bool Push(MqttRecord record);

    // Whether the meter's values are live: the retained status says so as soon as the broker
    // is reached, ahead of the records that wait.
    void SetOnline(bool online);

    // While connected or connecting, waits up to `grace` for the queue to empty, says offline
    // and disconnects; while the broker is away, stops at once. What is still queued then is
    // lost (Counts().waiting).
    void Finish(std::chrono::milliseconds grace);

    struct Totals {
        std::uint64_t delivered = 0;
        std::uint64_t dropped = 0;
        std::size_t waiting = 0;
    };
    Totals Counts() const;
    // Until `delivered` records are acknowledged, at most `timeout`; true when they are.
    bool WaitDelivered(std::uint64_t delivered, std::chrono::milliseconds timeout) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

}  // namespace cli
