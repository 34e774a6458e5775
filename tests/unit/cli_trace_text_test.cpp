// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl --trace: what it says of each kind of exchange, in words and as JSON.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "cli/session/ExchangeTrace.h"
#include "format/JsonReader.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/WorkedFrames.h"

namespace {

// 14:05:09.120 UTC, the request's time; the exchange took 25 ms.
constexpr std::int64_t kStartMs = 1741356309120;
constexpr std::uint32_t kTook = 25;

struct Row {
    const char* what;
    ExchangeRecord record;
    const char* text;
};

ExchangeRecord Exchange(Bytes received, std::int16_t found, ReplyVerdict verdict,
                        std::optional<std::uint32_t> roundTrip) {
    ExchangeRecord r;
    r.sequence = 3;
    r.startMs = 4294967290u;  // the tick count wraps during the exchange
    r.endMs = r.startMs + kTook;
    r.request = WorkedBytes("probe address 1");
    r.flushes.push_back({r.startMs, {}});
    r.collected = true;
    r.received = std::move(received);
    r.searched = true;
    r.found = found;
    r.verdict = verdict;
    r.roundTripMs = roundTrip;
    return r;
}

std::vector<Row> Rows() {
    const Bytes reply = WorkedBytes("multiplier reply 1");
    const Bytes request = WorkedBytes("probe address 1");
    Bytes echoed = request;
    echoed.insert(echoed.end(), reply.begin(), reply.end());
    const Bytes exception = WithCrc({0x01, 0x83, 0x02});

    ExchangeRecord stray = Exchange(reply, 0, {FailureReason::None}, 12);
    stray.flushes[0].discarded = {0xAA, 0x55};
    ExchangeRecord flushOnly;
    flushOnly.sequence = 4;
    flushOnly.startMs = 4294967290u;
    flushOnly.endMs = flushOnly.startMs + kTook;
    flushOnly.flushes.push_back({flushOnly.startMs, {}});
    return {
        {"a reply", Exchange(reply, 0, {FailureReason::None}, 12),
         "trace 14:05:09.120 #3 sent 8 bytes [01 03 03 00 00 01 84 4E] address 1: read 0x0300, "
         "1 registers; received 7 bytes, round trip 12 ms [01 03 02 00 01 79 84] address 1: data "
         "of 1 register(s); reply found at offset 0"},
        {"the echo ahead of the reply", Exchange(echoed, 8, {FailureReason::None}, 30),
         "trace 14:05:09.120 #3 sent 8 bytes [01 03 03 00 00 01 84 4E] address 1: read 0x0300, "
         "1 registers; received 15 bytes, round trip 30 ms [01 03 03 00 00 01 84 4E 01 03 02 00 "
         "01 79 84] address 1: data of 1 register(s); reply found at offset 8"},
        {"stray bytes flushed first", stray,
         "trace 14:05:09.120 #3 discarded 2 bytes [AA 55]; sent 8 bytes [01 03 03 00 00 01 84 "
         "4E] address 1: read 0x0300, 1 registers; received 7 bytes, round trip 12 ms [01 03 02 "
         "00 01 79 84] address 1: data of 1 register(s); reply found at offset 0"},
        {"silence", Exchange({}, -1, {FailureReason::NoReply}, std::nullopt),
         "trace 14:05:09.120 #3 sent 8 bytes [01 03 03 00 00 01 84 4E] address 1: read 0x0300, "
         "1 registers; received 0 bytes; no reply"},
        {"an exception", Exchange(exception, -1, {FailureReason::Exception, 2}, 15),
         "trace 14:05:09.120 #3 sent 8 bytes [01 03 03 00 00 01 84 4E] address 1: read 0x0300, "
         "1 registers; received 5 bytes, round trip 15 ms [01 83 02 C0 F1] address 1: exception "
         "2 (illegal data address) to function 3; exception 2 (illegal data address)"},
        {"a broken reply",
         Exchange({reply.begin(), reply.begin() + 3}, -1, {FailureReason::TooShort}, std::nullopt),
         "trace 14:05:09.120 #3 sent 8 bytes [01 03 03 00 00 01 84 4E] address 1: read 0x0300, "
         "1 registers; received 3 bytes [01 03 02]; a reply cut short"},
        {"a flush that threw nothing away", flushOnly, ""},
    };
}

std::int64_t WallEnd() {
    return kStartMs + kTook;
}

TEST(ExchangeTrace, OneLineTellsTheExchange) {
    for (const Row& row : Rows()) {
        EXPECT_EQ(cli::TraceText(row.record, WallEnd(), 0), row.text) << row.what;
    }
    // The time is the request's, at the offset given.
    EXPECT_EQ(cli::TraceText(Rows()[0].record, WallEnd(), 3600).substr(0, 18),
              "trace 15:05:09.120");
}

TEST(ExchangeTrace, JsonHasTheKeysAndTheFacts) {
    const std::set<std::string> keys{"seq",     "time",     "duration_ms", "discarded",     "sent",
                                     "request", "received", "reply",       "round_trip_ms", "found",
                                     "ok",      "reason",   "reason_text"};
    for (const Row& row : Rows()) {
        const std::string line = cli::TraceJson(row.record, WallEnd(), 3600);
        EXPECT_EQ(line.find('\n'), std::string::npos) << row.what;
        const format::JsonRead read = format::ReadJson(line);
        ASSERT_TRUE(read.value) << row.what << ": " << read.error << "\n" << line;
        const format::JsonValue& json = *read.value;
        ASSERT_EQ(json.type, format::JsonValue::Type::Object) << row.what;
        std::set<std::string> seen;
        for (const format::JsonMember& member : json.members) {
            EXPECT_TRUE(seen.insert(member.key).second) << row.what << ": " << member.key;
        }
        EXPECT_EQ(seen, keys) << row.what;

        const ExchangeRecord& r = row.record;
        EXPECT_EQ(json.Find("seq")->Integer(), static_cast<long long>(r.sequence)) << row.what;
        EXPECT_EQ(json.Find("time")->text, "2025-03-07T15:05:09.120+01:00") << row.what;
        EXPECT_EQ(json.Find("duration_ms")->Integer(), kTook) << row.what;
        EXPECT_EQ(json.Find("sent")->text, FormatHex(r.request)) << row.what;
        EXPECT_EQ(json.Find("received")->text, FormatHex(r.received)) << row.what;
        const bool ok = r.found >= 0;
        EXPECT_EQ(json.Find("ok")->boolean, ok) << row.what;
        EXPECT_EQ(json.Find("found")->Integer(),
                  ok ? std::optional<long long>(r.found) : std::nullopt)
            << row.what;
        const format::JsonValue* roundTrip = json.Find("round_trip_ms");
        EXPECT_EQ(roundTrip->Integer(),
                  r.roundTripMs ? std::optional<long long>(*r.roundTripMs) : std::nullopt)
            << row.what;
        EXPECT_EQ(roundTrip->type == format::JsonValue::Type::Null, !r.roundTripMs) << row.what;
        // The words are those of the line.
        if (row.text[0] != '\0') {
            const std::string text = row.text;
            EXPECT_NE(text.find(json.Find("reply")->text), std::string::npos) << row.what;
            EXPECT_TRUE(text.ends_with("; " + json.Find("reason_text")->text)) << row.what;
        }
    }
    const format::JsonValue silence =
        *format::ReadJson(cli::TraceJson(Rows()[3].record, 0, 0)).value;
    EXPECT_EQ(silence.Find("reason")->text, "no_reply");
    EXPECT_EQ(silence.Find("reply")->text, "");
}

}  // namespace
