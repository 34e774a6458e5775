// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// Wall-clock texts from milliseconds since the Unix epoch and the local offset from UTC in
// seconds (the offset is passed in, so the texts do not depend on the process time zone).

// "2024-06-11T14:03:05.123+08:00"
std::string IsoTimestamp(std::int64_t msSinceEpoch, int offsetSeconds);
// "14:03:05.123"
std::string TimeOfDay(std::int64_t msSinceEpoch, int offsetSeconds);
