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

// The inverse of CivilFromDays.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

bool IsLeap(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned DaysInMonth(std::int64_t year, unsigned month) {
    constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Reads exactly `count` digits at `at`.
bool TakeDigits(std::string_view text, std::size_t& at, std::size_t count, unsigned& value) {
    if (at + count > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    at += count;
    return true;
}

bool TakeChar(std::string_view text, std::size_t& at, char c) {
    if (at < text.size() && text[at] == c) {
        ++at;
        return true;
    }
    return false;
}

// "Z", "+01:00", "-0530" at `at`, to the end of the text.
std::optional<int> TakeOffset(std::string_view text, std::size_t& at) {
    if (TakeChar(text, at, 'Z')) {
        return 0;
    }
    const bool minus = at < text.size() && text[at] == '-';
    if (!TakeChar(text, at, '+') && !TakeChar(text, at, '-')) {
        return std::nullopt;
    }
    unsigned hours = 0;
    unsigned minutes = 0;
    if (!TakeDigits(text, at, 2, hours)) {
        return std::nullopt;
    }
    TakeChar(text, at, ':');
    if (!TakeDigits(text, at, 2, minutes) || hours > 23 || minutes > 59) {
        return std::nullopt;
    }
    const int seconds = static_cast<int>(hours * 3600 + minutes * 60);
    return minus ? -seconds : seconds;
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

std::string LocalTime(std::int64_t msSinceEpoch, int offsetSeconds) {
    // Cut from the ISO text: the second as it stands, never rounded up into the next.
    std::string text = IsoTime(msSinceEpoch, offsetSeconds).substr(0, 19);
    text[10] = ' ';
    return text;
}

std::string ZoneText(int offsetSeconds) {
    if (offsetSeconds == 0) {
        return "UTC";
    }
    const int minutes = (offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) / 60;
    char text[16];
    std::snprintf(text, sizeof text, "UTC%c%02d:%02d", offsetSeconds < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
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

std::optional<std::int64_t> ParseIsoTime(std::string_view text) {
    std::size_t at = 0;
    unsigned year = 0;
    unsigned month = 0;
    unsigned day = 0;
    if (!TakeDigits(text, at, 4, year) || !TakeChar(text, at, '-') ||
        !TakeDigits(text, at, 2, month) || !TakeChar(text, at, '-') ||
        !TakeDigits(text, at, 2, day)) {
        return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
        return std::nullopt;
    }
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
    unsigned ms = 0;
    if (TakeChar(text, at, 'T') || TakeChar(text, at, ' ')) {
        if (!TakeDigits(text, at, 2, hour) || !TakeChar(text, at, ':') ||
            !TakeDigits(text, at, 2, minute)) {
            return std::nullopt;
        }
        if (TakeChar(text, at, ':')) {
            if (!TakeDigits(text, at, 2, second)) {
                return std::nullopt;
            }
            if (TakeChar(text, at, '.')) {
                // Milliseconds from the first three digits; more are allowed and dropped.
                std::size_t digits = 0;
                for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
                    if (digits < 3) {
                        ms = ms * 10 + static_cast<unsigned>(text[at] - '0');
                    }
                }
                if (digits == 0) {
                    return std::nullopt;
                }
                for (; digits < 3; ++digits) {
                    ms *= 10;
                }
            }
        }
        if (hour > 23 || minute > 59 || second > 59) {
            return std::nullopt;
        }
    }
    std::optional<int> offset;
    if (at < text.size()) {
        offset = TakeOffset(text, at);
        if (!offset || at != text.size()) {
            return std::nullopt;
        }
    }
    const std::int64_t days = DaysFromCivil(year, month, day);
    const std::int64_t wallMs =
        ((days * 24 + hour) * 60 + minute) * 60000 + std::int64_t{second} * 1000 + ms;
    if (offset) {
        return wallMs - std::int64_t{*offset} * 1000;
    }
    std::tm local{};
    local.tm_year = static_cast<int>(year) - 1900;
    local.tm_mon = static_cast<int>(month) - 1;
    local.tm_mday = static_cast<int>(day);
    local.tm_hour = static_cast<int>(hour);
    local.tm_min = static_cast<int>(minute);
    local.tm_sec = static_cast<int>(second);
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return std::int64_t{seconds} * 1000 + ms;
}

}  // namespace format
