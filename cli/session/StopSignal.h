// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

namespace cli {

// Ctrl-C (or SIGTERM) asks a long command to end after the step in progress; a second one
// ends the process at once with status 130.
void CatchStopSignals();
bool StopAsked();

// Sleeps until `until` or a stop request.
void SleepUntil(std::chrono::steady_clock::time_point until);

}  // namespace cli
