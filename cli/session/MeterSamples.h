// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "cli/options/CliOptions.h"
#include "cli/session/MeterSession.h"
#include "meter/Reading.h"

namespace cli {

// The readings of --samples polls of both blocks, 200 ms apart, for a median: a lost reading
// is outvoted by the others.
struct MeterSamples {
    std::vector<meter::Reading> readings;
    int polls = 0;                                     // polls tried
    int failed = 0;                                    // of them, those without both blocks
    std::chrono::system_clock::time_point lastReadAt;  // of the last reading that came
    // The exit status when the run must end: a port error, or no reading at all. The
    // reason has been said.
    std::optional<int> stop;
    ExchangeOutcome stopped;  // with stop: the read that ended the run
};
MeterSamples TakeSamples(const CliOptions& options, MeterSession& session, std::uint8_t address);

// Says how many readings failed, when any did; naming the meter when several are read.
void NoteFailedSamples(const MeterSamples& samples, const CliOptions& options,
                       std::uint8_t address);

}  // namespace cli
