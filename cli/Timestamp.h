// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>

// Local time in ISO 8601 with milliseconds and the offset from UTC:
// "2025-03-07T14:05:09.123+01:00".
std::string IsoTimestamp(std::chrono::system_clock::time_point when);
