// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

namespace cli {

// Ctrl-C (or SIGTERM) asks a long command to end after the step in progress (a poll, a probe,
// the write in flight with its read-back and journal line); a second one ends the process at
// once with status 128 + its number.
void CatchStopSignals();
bool StopAsked();
// The status of a command that stopped when asked before its work was done: 130 after
// SIGINT, 143 after SIGTERM.
int StopStatus();
// "SIGINT", "SIGTERM": what asked, for the message that says where the command stopped.
const char* StopWords();

// Sleeps until `until` or a stop request.
void SleepUntil(std::chrono::steady_clock::time_point until);

}  // namespace cli
