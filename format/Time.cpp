// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/Time.h"

#include <cstdio>
#include <ctime>

namespace format {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Days since 1970-01-01 to the proleptic Gregorian date (era arithmetic of 400-year cycles).
Civil CivilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shifted = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const unsigned month = shifted < 10 ? shifted + 3 : shifted - 9;
    const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2);
    return {year, month, day};
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

std::string IsoTime(std::int64_t msSinceEpoch, int offsetSeconds) {
    const std::int64_t local = msSinceEpoch + std::int64_t{offsetSeconds} * 1000;
    const std::int64_t days = FloorDiv(local, kMsPerDay);
    const Civil date = CivilFromDays(days);
    const int offsetMinutes = (offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%s%c%02d:%02d",
                  static_cast<long long>(date.year), date.month, date.day,
                  TimeOfDay(local - days * kMsPerDay, 0).c_str(), offsetSeconds < 0 ? '-' : '+',
                  offsetMinutes / 60, offsetMinutes % 60);
    return text;
}

std::string TimeOfDay(std::int64_t msSinceEpoch, int offsetSeconds) {
    const std::int64_t local = msSinceEpoch + std::int64_t{offsetSeconds} * 1000;
    const auto ms = static_cast<long long>(local - FloorDiv(local, kMsPerDay) * kMsPerDay);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", ms / 3'600'000,
                  ms / 60'000 % 60, ms / 1000 % 60, ms % 1000);
    return text;
}

std::string LocalIsoTime(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const std::int64_t ms = duration_cast<milliseconds>(when.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(FloorDiv(ms, 1000));
    std::tm local{};
    localtime_r(&seconds, &local);
    return IsoTime(ms, static_cast<int>(local.tm_gmtoff));
}

}  // namespace format
