// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of records both programs write: CSV fields and lines, numbers at a number of
// decimals and in their shortest form, JSON strings and numbers, ISO 8601 times.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "format/Csv.h"
#include "format/Json.h"
#include "format/Number.h"
#include "format/Time.h"

namespace {

TEST(FormatCsv, FieldsAreQuotedOnlyWhenTheyMustBe) {
    const struct {
        const char* text;
        const char* field;
    } rows[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"无应答", "无应答"},
        {"2,1,1000", "\"2,1,1000\""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(format::CsvField(row.text), row.field) << row.text;
    }
    EXPECT_EQ(format::CsvLine({"time", "a,b", "", "1"}), "time,\"a,b\",,1\n");
    EXPECT_EQ(format::CsvLine({}), "\n");
}

TEST(FormatNumber, FixedDecimalsRoundAsPrintfDoes) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } rows[] = {
        {2301.6, 2, "2301.60"},
        {0.95, 4, "0.9500"},
        {-5000.0, 1, "-5000.0"},
        {62500.0, 1, "62500.0"},
        {0.0, 2, "0.00"},
        // A value that rounds to zero has no sign.
        {-0.0, 1, "0.0"},
        {-0.004, 2, "0.00"},
        {-0.006, 2, "-0.01"},
        // 1.125 is exact in binary: the tie goes to even, as printf does it.
        {1.125, 2, "1.12"},
        {1.375, 2, "1.38"},
        // 0.1 + 0.2 lies just above 0.3: the noise is gone at the decimals asked for.
        {0.1 + 0.2, 4, "0.3000"},
        {50.0106813, 3, "50.011"},
        {4294967295.0 * 65535.0 * 65535.0, 1, "18446181123756261376.0"},
        {7.0, 0, "7"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(format::Fixed(row.value, row.decimals), row.text)
            << row.value << " at " << row.decimals;
    }
    // Far beyond any value of the meter, still whole digits.
    const std::string largest = format::Fixed(std::numeric_limits<double>::max(), 4);
    EXPECT_EQ(largest.size(), 309u + 5u);
    EXPECT_EQ(largest.substr(largest.size() - 5), ".0000");
}

TEST(FormatNumber, ShortestReadsBackAsTheSameDouble) {
    const struct {
        double value;
        const char* text;
    } rows[] = {
        {0.1, "0.1"},
        {2301.6, "2301.6"},
        {-5000.0, "-5000"},
        {0.0, "0"},
        {1e-7, "1e-07"},
        {4294967295.0 * 64000.0, "274877906880000"},
        {0.1 + 0.2, "0.30000000000000004"},
        {0.00106813, "0.00106813"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(format::Shortest(row.value), row.text);
        EXPECT_EQ(std::strtod(format::Shortest(row.value).c_str(), nullptr), row.value);
    }
}

TEST(FormatJson, StringsAndNumbers) {
    const struct {
        const char* text;
        const char* literal;
    } strings[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"a\"b\\c\n\x01", "\"a\\\"b\\\\c\\n\\u0001\""},
        {"tab\tcr\r", "\"tab\\tcr\\r\""},
        {"\x1f", "\"\\u001f\""},
        {"无应答", "\"无应答\""},
    };
    for (const auto& row : strings) {
        EXPECT_EQ(format::JsonString(row.text), row.literal);
    }
    EXPECT_EQ(format::JsonNumber(-5000.0), "-5000");
    EXPECT_EQ(format::JsonNumber(0.95), "0.95");
    EXPECT_EQ(format::JsonNumber(1e21), "1e+21");
    EXPECT_EQ(format::JsonNumber(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(format::JsonNumber(std::nan("")), "null");
}

TEST(FormatTime, IsoAndTimeOfDay) {
    const struct {
        long long ms;
        int offset;
        const char* iso;
        const char* timeOfDay;
        const char* local;  // a reader's time: to the second, never rounded up
    } cases[] = {
        {0, 0, "1970-01-01T00:00:00.000+00:00", "00:00:00.000", "1970-01-01 00:00:00"},
        {1718114585123, 8 * 3600, "2024-06-11T22:03:05.123+08:00", "22:03:05.123",
         "2024-06-11 22:03:05"},
        // The local day may differ from the UTC day, both ways.
        {1718114585123, -5 * 3600 - 30 * 60, "2024-06-11T08:33:05.123-05:30", "08:33:05.123",
         "2024-06-11 08:33:05"},
        {1709251199999, 3600, "2024-03-01T00:59:59.999+01:00", "00:59:59.999",
         "2024-03-01 00:59:59"},
        {1709164800000, 0, "2024-02-29T00:00:00.000+00:00", "00:00:00.000", "2024-02-29 00:00:00"},
        {-1, 0, "1969-12-31T23:59:59.999+00:00", "23:59:59.999", "1969-12-31 23:59:59"},
        {4102444800000, 0, "2100-01-01T00:00:00.000+00:00", "00:00:00.000", "2100-01-01 00:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format::IsoTime(c.ms, c.offset), c.iso) << c.ms;
        EXPECT_EQ(format::TimeOfDay(c.ms, c.offset), c.timeOfDay) << c.ms;
        EXPECT_EQ(format::LocalTime(c.ms, c.offset), c.local) << c.ms;
    }
    EXPECT_EQ(format::ZoneText(8 * 3600), "UTC+08:00");
    EXPECT_EQ(format::ZoneText(-5 * 3600 - 30 * 60), "UTC-05:30");
    EXPECT_EQ(format::ZoneText(0), "UTC");
}

TEST(FormatTime, LocalTimeTakesTheZonesOffsetAtThatMoment) {
    const char* saved = std::getenv("TZ");
    const std::string restore = saved != nullptr ? saved : "";
    const struct {
        const char* tz;
        long long ms;
        const char* text;
    } rows[] = {
        {"UTC0", 1234, "1970-01-01T00:00:01.234+00:00"},
        {"XST-5:30", 1700000000123LL, "2023-11-15T03:43:20.123+05:30"},
        {"YST8", 1700000000123LL, "2023-11-14T14:13:20.123-08:00"},
        {"UTC0", 1700000000999LL, "2023-11-14T22:13:20.999+00:00"},
        // Summer and winter time of one zone.
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1719835200000LL, "2024-07-01T14:00:00.000+02:00"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1704110400000LL, "2024-01-01T13:00:00.000+01:00"},
        // Before 1970 the milliseconds borrow a second.
        {"UTC0", -1, "1969-12-31T23:59:59.999+00:00"},
    };
    for (const auto& row : rows) {
        setenv("TZ", row.tz, 1);
        tzset();
        EXPECT_EQ(format::LocalIsoTime(
                      std::chrono::system_clock::time_point(std::chrono::milliseconds(row.ms))),
                  row.text)
            << row.tz;
    }
    if (saved != nullptr) {
        setenv("TZ", restore.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace
