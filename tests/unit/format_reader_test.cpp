// SPDX-License-Identifier: GPL-3.0-or-later
// Reading back what the programs write: JSON documents (values, escapes, the place of an
// error), ISO 8601 times in every form --since takes, and frames as hex.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>

#include "format/Hex.h"
#include "format/Json.h"
#include "format/JsonReader.h"
#include "format/Time.h"

namespace {

using format::JsonValue;
using Type = JsonValue::Type;

TEST(FormatJsonReader, ReadsEveryKindOfValue) {
    const format::JsonRead read = format::ReadJson(
        " {\"pt\": 100, \"ratio\": -1.5e3, \"zero\": -0, \"name\": "
        "\"3p4w\\n\\u00e9\\ud83d\\ude00\","
        " \"ok\": true, \"no\": false, \"none\": null, \"list\": [1, [], {}], \"pt\": 7}\n");
    ASSERT_TRUE(read.value) << read.error;
    const JsonValue& doc = *read.value;
    ASSERT_EQ(doc.type, Type::Object);
    ASSERT_EQ(doc.members.size(), 9u) << "a repeated key is kept for the caller to refuse";
    EXPECT_EQ(doc.Find("pt")->Integer(), 100) << "the first of a repeated key";
    EXPECT_EQ(doc.members[8].value.Integer(), 7);
    EXPECT_DOUBLE_EQ(doc.Find("ratio")->number, -1500.0);
    EXPECT_EQ(doc.Find("ratio")->Integer(), std::nullopt) << "written with an exponent";
    EXPECT_EQ(doc.Find("zero")->Integer(), 0);
    EXPECT_EQ(doc.Find("name")->text, "3p4w\n\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_TRUE(doc.Find("ok")->boolean);
    EXPECT_EQ(doc.Find("no")->type, Type::Bool);
    EXPECT_FALSE(doc.Find("no")->boolean);
    EXPECT_EQ(doc.Find("none")->type, Type::Null);
    const JsonValue& list = *doc.Find("list");
    ASSERT_EQ(list.items.size(), 3u);
    EXPECT_EQ(list.items[1].type, Type::Array);
    EXPECT_EQ(list.items[2].type, Type::Object);
    EXPECT_EQ(doc.Find("missing"), nullptr);
    EXPECT_EQ(list.Find("pt"), nullptr);
}

TEST(FormatJsonReader, NumbersWhateverTheLocale) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C"}) {
        if (std::setlocale(LC_ALL, name) == nullptr) {
            continue;
        }
        SCOPED_TRACE(name);
        const format::JsonRead read = format::ReadJson("[231.96, 12345678901, 1e-3]");
        ASSERT_TRUE(read.value) << read.error;
        EXPECT_DOUBLE_EQ(read.value->items[0].number, 231.96);
        EXPECT_EQ(read.value->items[1].Integer(), 12345678901LL);
        EXPECT_DOUBLE_EQ(read.value->items[2].number, 0.001);
    }
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(FormatJsonReader, WhatWritesReadsBack) {
    for (const std::string& text :
         {std::string("plain"), std::string("quote \" and \\ back"), std::string("\x01\x1f\t\r\n"),
          std::string("无应答"), std::string()}) {
        const format::JsonRead read = format::ReadJson(format::JsonString(text));
        ASSERT_TRUE(read.value) << read.error;
        EXPECT_EQ(read.value->text, text);
    }
    for (const double value : {0.1, 231.96, -1e-300, 1e21}) {
        const format::JsonRead read = format::ReadJson(format::JsonNumber(value));
        ASSERT_TRUE(read.value) << read.error;
        EXPECT_EQ(read.value->number, value);
    }
}

TEST(FormatJsonReader, SaysWhatIsWrongAndWhere) {
    const std::string deep(100, '[');
    const struct {
        const char* text;
        const char* error;
        int line;
        int column;
    } rows[] = {
        {"", "expected a value", 1, 1},
        {"{\"a\": 1,}", "expected a key in double quotes", 1, 9},
        {"{\"a\" 1}", "expected ':' after the key", 1, 6},
        {"{\n  \"pt\": 1,\n  \"ct\" 2\n}", "expected ':' after the key", 3, 8},
        {"{\"a\": 1 \"b\": 2}", "expected ',' or '}'", 1, 9},
        {"[1 2]", "expected ',' or ']'", 1, 4},
        {"\"abc", "a string without its closing quote", 1, 5},
        {"\"a\tb\"", "a control character in a string", 1, 3},
        {"\"\\x\"", "unknown escape in a string", 1, 3},
        {"\"\\ud800\"", "a lone surrogate in a string", 1, 8},
        {"\"\\u12g4\"", "expected four hex digits after \\u", 1, 6},
        {"tru", "expected a value", 1, 1},
        {"01", "text after the value", 1, 2},
        {"1.", "expected digits after the decimal point", 1, 3},
        {"1e+", "expected digits in the exponent", 1, 4},
        {"-", "expected a value", 1, 1},
        {"1e999", "a number out of range", 1, 1},
        {"{} {}", "text after the value", 1, 4},
        {"'pt'", "expected a value", 1, 1},
        {deep.c_str(), "nested too deep", 1, 66},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const format::JsonRead read = format::ReadJson(row.text);
        EXPECT_FALSE(read.value);
        EXPECT_EQ(read.error, row.error);
        EXPECT_EQ(read.line, row.line);
        EXPECT_EQ(read.column, row.column);
    }
}

TEST(FormatHex, BytesWithABlankBetween) {
    EXPECT_EQ(format::HexBytes({}), "");
    const std::uint8_t frame[] = {0x01, 0x10, 0x00, 0x0E, 0xAB, 0xff};
    EXPECT_EQ(format::HexBytes(frame), "01 10 00 0E AB FF");
}

class FormatIsoTime : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        m_tz = m_hadTz ? tz : "";
    }
    void TearDown() override {
        if (m_hadTz) {
            setenv("TZ", m_tz.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    void Zone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }

private:
    bool m_hadTz = false;
    std::string m_tz;
};

TEST_F(FormatIsoTime, EveryFormWithAnOffset) {
    const struct {
        const char* text;
        long long ms;
    } rows[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"1970-01-01T00:00:00.001+00:00", 1},
        {"2023-11-15T03:43:20.123+05:30", 1700000000123LL},
        {"2023-11-14T14:13:20.123-08:00", 1700000000123LL},
        {"2023-11-14T14:13:20.1234567-0800", 1700000000123LL},
        {"2023-11-14 22:13:20.5Z", 1700000000500LL},
        {"2023-11-14T22:13Z", 1699999980000LL},
        {"2024-02-29Z", 1709164800000LL},
        {"1969-12-31T23:59:59.999Z", -1},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(format::ParseIsoTime(row.text), row.ms) << row.text;
    }
    for (const long long ms : {0LL, 1700000000123LL, -86400001LL, 4102444800000LL}) {
        for (const int offset : {0, 3600, -18000, 19800}) {
            EXPECT_EQ(format::ParseIsoTime(format::IsoTime(ms, offset)), ms) << ms << " " << offset;
        }
    }
}

TEST_F(FormatIsoTime, WithoutAnOffsetTheLocalTime) {
    Zone("CST-8");
    EXPECT_EQ(format::ParseIsoTime("2025-03-07T08:00"), format::ParseIsoTime("2025-03-07T00:00Z"));
    EXPECT_EQ(format::ParseIsoTime("2025-03-07"), format::ParseIsoTime("2025-03-06T16:00Z"));
    Zone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(format::ParseIsoTime("2024-07-01T14:00:00"), 1719835200000LL);
    EXPECT_EQ(format::ParseIsoTime("2024-01-01T13:00:00.250"), 1704110400250LL);
}

TEST_F(FormatIsoTime, AnythingElseIsRefused) {
    for (const char* text : {"", "yesterday", "2025-3-7", "2025-02-29", "2025-13-01", "2025-00-10",
                             "2025-04-31", "2025-03-07T24:00", "2025-03-07T14", "2025-03-07T14:60",
                             "2025-03-07T14:05:61", "2025-03-07T14:05:09.", "2025-03-07T14:05+1",
                             "2025-03-07T14:05+01:00x", "2025-03-07T14:05 ", "2025-03-07x"}) {
        EXPECT_EQ(format::ParseIsoTime(text), std::nullopt) << text;
    }
}

}  // namespace
