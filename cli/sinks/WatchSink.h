// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/options/CliOptions.h"
#include "cli/session/MeterReading.h"

namespace cli {

// One poll of one meter as watch hands it on, besides its own records.
struct WatchEvent {
    std::string meter;  // MeterId of the meter polled
    std::uint8_t address = 0;
    std::chrono::system_clock::time_point when;  // when the poll began
    std::string time;                            // the same, ISO 8601 with offset
    const WatchPoll* poll = nullptr;
    // How long the meter now waits before it is tried again (several meters only: one that
    // failed is backed off); 0 when it is polled in turn.
    std::chrono::seconds backoff{0};
    std::string line{};  // the device or gateway the meter is on, as opened
};

// Somewhere watch's polls go as they are made: a broker, a metrics endpoint, a live table.
// Polled runs on watch's thread between polls, so it must not wait on anything slow.
class WatchSink {
public:
    virtual ~WatchSink() = default;
    virtual void Polled(const WatchEvent& event) = 0;
    // Once, after the last poll.
    virtual void Finished() {}
};

// A stable id for a meter, the same from run to run on the same line: the name given (with
// the address when several meters share it), else the device and the address; reduced to
// [A-Za-z0-9_-] so that it fits a topic level or a label value as it stands.
std::string MeterId(const std::string& device, std::uint8_t address, const std::string& name,
                    bool severalMeters);

// The sinks the options ask for, ready for the first poll; empty when none is asked for.
// nullptr in the vector never; on a sink that cannot start, *error says why and *status (when
// given) is the exit status to end with.
std::vector<std::unique_ptr<WatchSink>> MakeWatchSinks(const CliOptions& options,
                                                       std::string* error, int* status = nullptr);

}  // namespace cli
