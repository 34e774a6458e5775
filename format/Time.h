// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// Wall-clock texts from milliseconds since the Unix epoch and the local offset from UTC in
// seconds: the offset is passed in, so the texts do not depend on the process time zone.

namespace format {

// ISO 8601 with milliseconds and the offset: "2024-06-11T14:03:05.123+08:00".
std::string IsoTime(std::int64_t msSinceEpoch, int offsetSeconds);
// "14:03:05.123"
std::string TimeOfDay(std::int64_t msSinceEpoch, int offsetSeconds);
// IsoTime at the offset the process time zone has at that moment.
std::string LocalIsoTime(std::chrono::system_clock::time_point when);

}  // namespace format
