// SPDX-License-Identifier: GPL-3.0-or-later
// The traffic view's store: the lines of an exchange and the bounds on what is kept.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "monitor/traffic/TrafficHistory.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/WorkedFrames.h"

namespace {

// 12:00:00.000 UTC on 2024-06-11; the clock ticks of the exchange end at 10 600.
constexpr std::int64_t kWallEnd = 1718107200000;

ExchangeRecord PollExchange(std::size_t received = 87) {
    ExchangeRecord r;
    r.startMs = 10'000;
    r.endMs = 10'600;
    r.request = {0x01, 0x03, 0x00, 0x00, 0x00, 0x29, 0x84, 0x14};
    r.collected = true;
    r.received.assign(received, 0xAB);
    r.searched = true;
    r.found = 0;
    r.verdict = {FailureReason::None};
    return r;
}

TEST(TrafficHistory, LinesOfOneExchange) {
    ExchangeRecord r = PollExchange(3);
    r.received = {0x01, 0x83, 0x02};
    r.found = -1;
    r.verdict = {FailureReason::TooShort};
    r.flushes = {{9'998, {}}, {10'000, {0x55, 0x0A}}};
    TrafficHistory history;
    history.Append(r, kWallEnd, 0);
    const std::vector<std::string> expected = {
        // A flush that discarded nothing has no line.
        "11:59:59.400  丢弃  2 字节  55 0A",
        "11:59:59.400  发送  8 字节  地址 1：读寄存器 0x0000 起 41 个  01 03 00 00 00 29 84 14",
        "12:00:00.000  接收  3 字节  01 83 02",
        "12:00:00.000  结果  应答不完整",
    };
    ASSERT_EQ(history.Lines(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(history.Line(i), expected[i]);
    }
    EXPECT_EQ(history.Line(expected.size()), "");
    EXPECT_EQ(history.Text(),
              expected[0] + "\n" + expected[1] + "\n" + expected[2] + "\n" + expected[3] + "\n");
    // The columns the view shows; the verdict line has no frame.
    const TrafficLine send = history.Columns(1);
    EXPECT_EQ(send.time, "11:59:59.400");
    EXPECT_EQ(send.what, "发送");
    EXPECT_EQ(send.byteCount, 8);
    ASSERT_NE(send.bytes, nullptr);
    EXPECT_EQ(*send.bytes, r.request);
    EXPECT_EQ(history.LineBytes(3), nullptr);
    EXPECT_EQ(history.Columns(3).byteCount, -1);
}

// A reply found shows its round trip and what it says; one the search found nothing in, what
// an exception reply among it says.
TEST(TrafficHistory, RoundTripAndWhatTheFramesSay) {
    const struct {
        const char* what;
        Bytes received;
        std::int16_t found;
        ReplyVerdict verdict;
        std::optional<std::uint32_t> roundTrip;
        const char* line;
    } rows[] = {
        {"a reply after noise",
         [] {
             Bytes noisy{0x55, 0xAA, 0x00};
             const Bytes reply = WorkedBytes("multiplier reply 1");
             noisy.insert(noisy.end(), reply.begin(), reply.end());
             return noisy;
         }(),
         3,
         {FailureReason::None},
         41,
         "12:00:00.000  接收  10 字节  往返 41 ms  地址 1：1 个寄存器的数据  "
         "55 AA 00 01 03 02 00 01 79 84"},
        {"an exception",
         WithCrc({0x01, 0x83, 0x02}),
         -1,
         {FailureReason::Exception, 2},
         12,
         "12:00:00.000  接收  5 字节  往返 12 ms  地址 1：异常 2（非法数据地址），功能码 3  "
         "01 83 02 C0 F1"},
        {"noise only",
         {0x55, 0xAA},
         -1,
         {FailureReason::Garbage},
         std::nullopt,
         "12:00:00.000  接收  2 字节  55 AA"},
    };
    for (const auto& row : rows) {
        ExchangeRecord r = PollExchange();
        r.request = WorkedBytes("probe address 1");
        r.received = row.received;
        r.found = row.found;
        r.verdict = row.verdict;
        r.roundTripMs = row.roundTrip;
        TrafficHistory history;
        history.Append(r, kWallEnd, 0);
        EXPECT_EQ(history.Line(1), row.line) << row.what;
        EXPECT_EQ(history.Columns(1).roundTripMs, row.roundTrip) << row.what;
    }
}

// The exchange whose reply came only later: its verdict line says so once the later
// exchange is told; a flush on its own has just its discard line.
TEST(TrafficHistory, ALateReplyMarksTheExchangeItBelongedTo) {
    TrafficHistory history;
    ExchangeRecord missed = PollExchange(0);
    missed.sequence = 41;
    missed.found = -1;
    missed.verdict = {FailureReason::NoReply};
    history.Append(missed, kWallEnd, 0);
    ExchangeRecord flush;
    flush.sequence = 42;
    flush.startMs = flush.endMs = 10'600;
    const Bytes late = WorkedBytes("PT 100 confirmed");
    flush.flushes = {{10'600, late}};
    flush.lateReplyOf = ExchangeRecord::LateReply{41, true};
    EXPECT_EQ(TrafficHistory::LineCount(flush), 1u);
    ASSERT_EQ(history.MarkLate(*flush.lateReplyOf), std::optional<std::size_t>(2));
    history.Append(flush, kWallEnd, 0);
    ASSERT_EQ(history.Lines(), 4u);
    EXPECT_EQ(history.Line(2), "12:00:00.000  结果  无应答（迟到，被下一次清空丢弃）");
    // The flush says what the late reply it threw away says.
    EXPECT_EQ(
        history.Line(3),
        "12:00:00.000  丢弃  8 字节  地址 1：确认寄存器 0x000E 起 2 个  01 10 00 0E 00 02 20 0B");
    EXPECT_EQ(history.MarkLate({41, false}), std::optional<std::size_t>(2));
    EXPECT_EQ(history.Line(2), "12:00:00.000  结果  无应答（迟到，在下一次接收中找到）");
    EXPECT_EQ(history.MarkLate({7, false}), std::nullopt) << "no longer kept";
    // A flush that threw nothing away leaves no trace.
    ExchangeRecord empty;
    empty.sequence = 43;
    history.Append(empty, kWallEnd, 0);
    EXPECT_EQ(history.Exchanges(), 2u);
}

TEST(TrafficHistory, ExchangeWithoutCollectionOrSearch) {
    ExchangeRecord r;
    r.startMs = 4'294'967'000u;  // the clock wraps during the exchange
    r.endMs = 204;
    r.request = {0x01, 0x06, 0x00, 0x04, 0x00, 0x01};
    r.searched = false;
    TrafficHistory history;
    history.Append(r, kWallEnd, 8 * 3600);
    ASSERT_EQ(history.Lines(), 2u);
    EXPECT_EQ(history.Line(0),
              "19:59:59.500  发送  6 字节  地址 1：写寄存器 0x0004 = 1  01 06 00 04 00 01");
    EXPECT_EQ(history.Line(1), "20:00:00.000  结果  未检查");
}

TEST(TrafficHistory, OldestGoFirstAtTheCountBound) {
    TrafficHistory history(3, TrafficHistory::kMaxBytes);
    for (int i = 0; i < 5; ++i) {
        ExchangeRecord r = PollExchange();
        r.found = static_cast<std::int16_t>(i);
        const std::size_t expectedDrop = history.LinesToDropFor(r);
        EXPECT_EQ(history.Append(r, kWallEnd + i, 0), expectedDrop);
        EXPECT_EQ(expectedDrop, i < 3 ? 0u : 3u);
    }
    EXPECT_EQ(history.Exchanges(), 3u);
    EXPECT_EQ(history.Lines(), 9u);
    // Line numbers start at the oldest kept exchange: the one found at offset 2.
    EXPECT_EQ(history.Line(2), "12:00:00.002  结果  在偏移 2 处找到应答");
    EXPECT_EQ(history.Line(8), "12:00:00.004  结果  在偏移 4 处找到应答");
    history.Clear();
    EXPECT_EQ(history.Lines(), 0u);
    EXPECT_EQ(history.Bytes(), 0u);
}

TEST(TrafficHistory, DefaultBoundsHoldForPollingAndForNoisyLines) {
    struct Case {
        const char* name;
        std::size_t received;
        std::size_t discarded;
        std::size_t appended;
    };
    const Case cases[] = {
        {"polling replies", 87, 0, 12'000},
        {"full buffers and noise", 1200, 4000, 12'000},
    };
    for (const Case& c : cases) {
        TrafficHistory history;
        ExchangeRecord r = PollExchange(c.received);
        r.flushes = {{10'000, std::vector<std::uint8_t>(c.discarded, 0xFF)}};
        for (std::size_t i = 0; i < c.appended; ++i) {
            history.Append(r, kWallEnd, 0);
        }
        EXPECT_LE(history.Exchanges(), TrafficHistory::kMaxExchanges) << c.name;
        EXPECT_LE(history.Bytes(), TrafficHistory::kMaxBytes) << c.name;
        EXPECT_GT(history.Exchanges(), 1000u) << c.name;
        // The estimate counts at least the bytes held.
        EXPECT_GE(history.Bytes(), history.Exchanges() * (8 + c.received + c.discarded)) << c.name;
    }
}

}  // namespace
