// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Timestamp.h"

#include <cstdio>
#include <ctime>

std::string IsoTimestamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(when.time_since_epoch());
    auto seconds = duration_cast<std::chrono::seconds>(sinceEpoch);
    auto millis = sinceEpoch - seconds;
    // Before 1970 the remainder is negative: borrow a second.
    if (millis.count() < 0) {
        millis += std::chrono::seconds(1);
        seconds -= std::chrono::seconds(1);
    }
    const std::time_t time = static_cast<std::time_t>(seconds.count());
    std::tm local{};
    localtime_r(&time, &local);
    const long offset = local.tm_gmtoff;
    const long offsetAbs = offset < 0 ? -offset : offset;
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld:%02ld",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, static_cast<int>(millis.count()),
                  offset < 0 ? '-' : '+', offsetAbs / 3600, offsetAbs % 3600 / 60);
    return text;
}
