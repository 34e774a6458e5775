// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Wall-clock texts from milliseconds since the Unix epoch and the local offset from UTC in
// seconds: the offset is passed in, so the texts do not depend on the process time zone.

namespace format {

// ISO 8601 with milliseconds and the offset: "2024-06-11T14:03:05.123+08:00".
std::string IsoTime(std::int64_t msSinceEpoch, int offsetSeconds);
// To the second, for a reader, the offset said elsewhere once: "2024-06-11 14:03:05".
std::string LocalTime(std::int64_t msSinceEpoch, int offsetSeconds);
// The offset as a reader's zone: "UTC+08:00", "UTC-05:30", "UTC".
std::string ZoneText(int offsetSeconds);
// "14:03:05.123"
std::string TimeOfDay(std::int64_t msSinceEpoch, int offsetSeconds);
// IsoTime at the offset the process time zone has at that moment.
std::string LocalIsoTime(std::chrono::system_clock::time_point when);

// Milliseconds since the Unix epoch of an ISO 8601 date or time: "2025-03-07",
// "2025-03-07T14:05", "2025-03-07T14:05:09", "2025-03-07T14:05:09.015" (a blank may stand for
// the T), each with an optional offset ("Z", "+01:00", "-0530"); a time without an offset is
// the process time zone's local time. nullopt for anything else, or a day that does not exist.
std::optional<std::int64_t> ParseIsoTime(std::string_view text);

}  // namespace format
