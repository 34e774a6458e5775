// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

// Period of timers 1 and 2 for the start-up baud rate; nullopt for a rate outside the table.
std::optional<int> PollIntervalForBaud(int baud);

// One step of the address scan: the address to probe now and the next m_nScanAddr.
// Order 1..254, 0, 1, ...; 255 is never probed.
struct ScanStep {
    int probe;
    int next;
};
ScanStep NextScanStep(int scanAddr);

// Failed polls and their share, without 32-bit overflow however long the program polls.
// `replies` is m_nReplyCount as the window keeps it (-1 before the first decoded reply), so
// failed = ticks - replies - 1; no ticks yet gives a share of "0.0000".
long long FailedPolls(long long ticks, long long replies);
std::string FailedPollsText(long long ticks, long long replies);    // "%d"
std::string FailedPercentText(long long ticks, long long replies);  // "%.4f"
