// SPDX-License-Identifier: GPL-3.0-or-later
// The framed mode of the transaction call on the fake line: when a collection ends, a reply
// cut up by the line, the late reply of the exchange before, and the round trip.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/MeterLink.h"
#include "link/CharacterTime.h"
#include "link/ModbusFrames.h"
#include "tests/support/FakeSerialBackend.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/MeterLine.h"
#include "tests/support/WorkedFrames.h"
#include "tests/unit/core_link_fixture.h"

namespace {

TEST_F(CoreLink, FramedEndsWhenTheReplyIsComplete) {
    const TransactionResult result = link.TransactFramed(Probe(1), Framed(1));
    EXPECT_EQ(result.found, 0);
    EXPECT_EQ(result.count, 7);
    // 8 characters out, the meter's turnaround, 7 characters back: far below the timeout.
    EXPECT_LT(clock.GetTickCount(), 40u);
}

TEST_F(CoreLink, FramedEndsOnACompleteExceptionReply) {
    const TransactionResult result =
        link.TransactFramed(BuildReadRequest(tx, 1, 0x0100, 1), Framed(1));
    EXPECT_EQ(result.verdict.reason, FailureReason::Exception);
    EXPECT_EQ(result.verdict.exceptionCode, 2);
    EXPECT_LT(clock.GetTickCount(), 40u);
}

TEST_F(CoreLink, FramedWaitsOutTheTimeoutForSilence) {
    const TransactionResult result = link.TransactFramed(Probe(9), Framed(9, 500));
    EXPECT_EQ(result.verdict.reason, FailureReason::NoReply);
    // The timeout counts from the end of the request on the wire (8 characters: 10 ms).
    EXPECT_EQ(clock.GetTickCount(), 510u);
}

// A reply cut in two by a pause, as USB adapters and gateways deliver it: whatever the pause,
// the collection waits for the rest of a reply that has begun, and ends with its last byte;
// a pause past the end of the timeout leaves the reply cut short, at the timeout.
TEST_F(CoreLink, FramedWaitsForTheRestOfAReplyThatHasBegun) {
    UseMeter(backend, nullptr);
    const struct {
        const char* what;
        Bytes request;
        Bytes reply;
    } exchanges[] = {
        {"settings read", WorkedBytes("poll system block"), ReadReply(1, Bytes(38, 0x11))},
        {"measurement read", WorkedBytes("poll measurement block"), ReadReply(1, Bytes(82, 0x22))},
        {"a write", WorkedBytes("PT 100"), WorkedBytes("PT 100 confirmed")},
    };
    constexpr std::uint32_t kFirstPartAt = 20;  // ms after the request was queued
    constexpr std::uint32_t kTimeoutMs = 1000;
    for (const auto& exchange : exchanges) {
        const auto length = static_cast<std::int16_t>(exchange.request.size());
        // The timeout runs from the end of the request on the wire.
        const std::uint32_t limit = CharactersMs(length, 9600) + kTimeoutMs;
        for (const std::uint32_t pause : {0u, 30u, 60u, 150u, 250u, 1100u}) {
            SCOPED_TRACE(std::string(exchange.what) + ", pause " + std::to_string(pause));
            const auto half = exchange.reply.begin() + 4;
            const std::vector<FakeSerialBackend::Arrival> arrivals = {
                {kFirstPartAt, {exchange.reply.begin(), half}},
                {kFirstPartAt + pause, {half, exchange.reply.end()}}};
            backend.SetResponder([&](const Bytes&, const LineSettings&) { return arrivals; });
            backend.DiscardInput();
            clock.Set(5000);
            std::copy(exchange.request.begin(), exchange.request.end(), tx);
            const FramedOptions options{exchange.request[1], 1,
                                        static_cast<std::int16_t>(exchange.reply.size()),
                                        kTimeoutMs};
            const TransactionResult result = link.TransactFramed(length, options);
            if (kFirstPartAt + pause < limit) {
                EXPECT_EQ(result.found, 0);
                EXPECT_EQ(result.verdict.reason, FailureReason::None);
                EXPECT_EQ(clock.GetTickCount() - 5000, kFirstPartAt + pause);
            } else {
                EXPECT_EQ(result.verdict.reason, FailureReason::TooShort);
                EXPECT_EQ(clock.GetTickCount() - 5000, limit);
            }
            clock.Advance(2000);  // what is still on its way goes before the next row
            backend.DiscardInput();
        }
    }
}

// When the collection ends: at the reply, at the reply's length even with a bad CRC, at a
// complete exception reply; after a short silence only for bytes that cannot begin the reply
// (noise, another's reply, a late reply to another request); never for our own echo.
TEST_F(CoreLink, FramedEndsEarlyOnlyForBytesThatCannotBeginTheReply) {
    UseMeter(backend, nullptr);
    const Bytes request = WorkedBytes("poll measurement block");
    const Bytes reply = ReadReply(1, Bytes(82, 0x22));
    const Bytes settingsReply = ReadReply(1, Bytes(38, 0x10));
    const auto head = [&](const Bytes& frame, std::size_t n) {
        return Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(n));
    };
    const auto tail = [&](const Bytes& frame, std::size_t n) {
        return Bytes(frame.begin() + static_cast<std::ptrdiff_t>(n), frame.end());
    };
    Bytes badCrc = reply;
    badCrc.back() ^= 0xFF;
    Bytes noisy = {0xFF};
    noisy.insert(noisy.end(), reply.begin(), reply.begin() + 10);
    Bytes ourAddressFirst = {0x01};
    ourAddressFirst.insert(ourAddressFirst.end(), reply.begin(), reply.begin() + 10);
    const Bytes exception = WithCrc({0x01, 0x83, 0x02});
    using Arrivals = std::vector<FakeSerialBackend::Arrival>;
    const struct {
        const char* what;
        Arrivals arrivals;
        std::int16_t found;
        FailureReason reason;
        std::uint32_t endsAt;  // virtual ms after the request; the limit is 1010
    } rows[] = {
        {"a noise byte ahead of a reply in two parts",
         {{20, noisy}, {200, tail(reply, 10)}},
         1,
         FailureReason::None,
         200},
        {"a byte of our address ahead of it",
         {{20, ourAddressFirst}, {200, tail(reply, 10)}},
         1,
         FailureReason::None,
         200},
        {"our echo, then the reply after a long turnaround",
         {{10, request}, {400, reply}},
         8,
         FailureReason::None,
         400},
        {"only our echo", {{10, request}}, -1, FailureReason::Echo, 1010},
        {"the reply's length with a bad CRC",
         {{20, head(badCrc, 40)}, {90, tail(badCrc, 40)}},
         -1,
         FailureReason::BadCrc,
         90},
        {"an exception reply in two parts",
         {{20, head(exception, 2)}, {150, tail(exception, 2)}},
         -1,
         FailureReason::Exception,
         150},
        {"the reply begun and never ended",
         {{20, head(reply, 3)}},
         -1,
         FailureReason::TooShort,
         1010},
        // 01 03 26: the settings reply's byte count, not the 82 of this read.
        {"a late settings reply", {{20, settingsReply}}, -1, FailureReason::TooShort, 40},
        {"another address's reply",
         {{20, ReadReply(2, Bytes(82, 0))}},
         -1,
         FailureReason::OtherAddress,
         40},
        {"noise", {{20, {0x00, 0xFF, 0x3C}}}, -1, FailureReason::Garbage, 40},
        {"noise, then the reply after the silence",
         {{20, {0x00, 0xFF, 0x3C}}, {300, reply}},
         -1,
         FailureReason::Garbage,
         40},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        backend.SetResponder([&](const Bytes&, const LineSettings&) { return row.arrivals; });
        backend.DiscardInput();
        clock.Set(1000);
        std::copy(request.begin(), request.end(), tx);
        const TransactionResult result =
            link.TransactFramed(static_cast<std::int16_t>(request.size()), {0x03, 1, 87, 1000});
        EXPECT_EQ(result.found, row.found);
        EXPECT_EQ(result.verdict.reason, row.reason);
        EXPECT_EQ(clock.GetTickCount() - 1000, row.endsAt);
        clock.Advance(2000);
        backend.DiscardInput();
        // Each row starts with no exchange before it that missed its reply.
        (void)link.TransactFramed(Probe(1), Framed(1));
    }
}

// The framed mode remembers a request that found no reply, as the fixed waits do: its whole
// reply, thrown away by the next flush or among the next collection's bytes under another
// header, makes a failure of the next exchange a late reply. A late reply to an identical
// request cannot be told from the reply and is taken.
TEST_F(CoreLink, FramedToldALateReplyOfTheExchangeBefore) {
    UseMeter(backend, nullptr);
    const Bytes settings = WorkedBytes("poll system block");
    const Bytes settingsReply = ReadReply(1, Bytes(38, 0x10));
    const Bytes measurements = WorkedBytes("poll measurement block");
    const Bytes measurementReply = ReadReply(1, Bytes(82, 0x22));
    using Arrivals = std::vector<FakeSerialBackend::Arrival>;
    const struct {
        const char* what;
        Bytes second;       // the request after the settings read that found nothing
        Arrivals first;     // to the settings read, which waits 300 ms
        Arrivals then;      // to the second request
        std::uint32_t gap;  // ms between the two exchanges
        std::int16_t found;
        FailureReason reason;
        bool late;
        bool flushed;
    } rows[] = {
        {"thrown away by the next flush",
         measurements,
         {{400, settingsReply}},
         {},
         200,
         -1,
         FailureReason::LateReply,
         true,
         true},
        {"in the next collection",
         measurements,
         {{400, settingsReply}},
         {},
         0,
         -1,
         FailureReason::LateReply,
         true,
         false},
        {"the next one finds its own reply after it",
         measurements,
         {{400, settingsReply}},
         {{100, measurementReply}},
         0,
         43,
         FailureReason::None,
         true,
         false},
        {"an identical request takes it for its own",
         settings,
         {{400, settingsReply}},
         {},
         0,
         0,
         FailureReason::None,
         false,
         false},
        {"nothing late", measurements, {}, {}, 0, -1, FailureReason::NoReply, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        backend.DiscardInput();
        clock.Set(0);
        int frame = 0;
        backend.SetResponder(
            [&](const Bytes&, const LineSettings&) { return frame++ == 0 ? row.first : row.then; });
        Recorder recorder;
        link.SetObserver(&recorder);
        std::copy(settings.begin(), settings.end(), tx);
        const TransactionResult first = link.TransactFramed(8, {0x03, 1, 43, 300});
        EXPECT_EQ(first.verdict.reason, FailureReason::NoReply);
        clock.Advance(row.gap);
        std::copy(row.second.begin(), row.second.end(), tx);
        const auto replyLength = static_cast<std::int16_t>(row.second == settings ? 43 : 87);
        const TransactionResult second = link.TransactFramed(8, {0x03, 1, replyLength, 1000});
        link.SetObserver(nullptr);
        EXPECT_EQ(second.found, row.found);
        EXPECT_EQ(second.verdict.reason, row.reason);
        if (row.reason == FailureReason::LateReply) {
            EXPECT_EQ(second.verdict.waitMs, 300u);
            EXPECT_EQ(second.verdict.otherAddress, 1);
            EXPECT_FALSE(second.verdict.throughGateway);
            // Bytes under another header cannot begin this reply: no wait to the limit.
            if (!row.flushed) {
                EXPECT_LT(clock.GetTickCount(), 500u);
            }
        }
        ASSERT_EQ(recorder.records.size(), 2u);
        const ExchangeRecord& record = recorder.records[1];
        ASSERT_EQ(record.lateReplyOf.has_value(), row.late);
        if (row.late) {
            EXPECT_EQ(record.lateReplyOf->sequence, recorder.records[0].sequence);
            EXPECT_EQ(record.lateReplyOf->flushed, row.flushed);
            EXPECT_EQ(record.lateReplyOf->at, 0);
        }
        clock.Advance(2000);
        backend.DiscardInput();
        (void)link.TransactFramed(Probe(1), Framed(1));
    }
}

// The framed mode measures the same span, and ends its wait with the reply's last byte as
// before; stray bytes are flushed, so only what came after the request counts.
TEST_F(CoreLink, FramedRoundTripFromTheRequestsEndToTheReplysLastByte) {
    UseMeter(backend, nullptr);
    const Bytes reply = WorkedBytes("multiplier reply 1");
    const Bytes echo = WorkedBytes("probe address 1");
    using Arrivals = std::vector<FakeSerialBackend::Arrival>;
    const struct {
        const char* what;
        Bytes stray;
        Arrivals arrivals;
        std::optional<std::uint32_t> roundTrip;
        std::uint32_t endsAt;  // virtual ms after the start
    } rows[] = {
        {"a reply in one piece", {}, {{45, reply}}, 35, 45},
        {"one character at a time",
         {},
         {{20, {reply.begin(), reply.begin() + 4}}, {27, {reply.begin() + 4, reply.end()}}},
         17,
         27},
        {"the echo first, then the reply", {}, {{10, echo}, {80, reply}}, 70, 80},
        {"after stray bytes, flushed", {0xAA, 0x55}, {{50, reply}}, 40, 50},
        {"an exception reply", {}, {{25, WithCrc({0x01, 0x83, 0x02})}}, 15, 25},
        {"nothing", {}, {}, std::nullopt, 1010},
        // Begun and never ended: the collection waits for the rest to the timeout.
        {"a broken reply", {}, {{30, {reply.begin(), reply.begin() + 3}}}, std::nullopt, 1010},
    };
    for (const auto& row : rows) {
        backend.DiscardInput();
        clock.Set(1000);
        backend.Inject(row.stray);
        backend.SetResponder([&](const Bytes&, const LineSettings&) { return row.arrivals; });
        Recorder recorder;
        link.SetObserver(&recorder);
        link.TransactFramed(Probe(1), Framed(1));
        link.SetObserver(nullptr);
        EXPECT_EQ(clock.GetTickCount(), 1000u + row.endsAt) << row.what;
        ASSERT_EQ(recorder.records.size(), 1u) << row.what;
        EXPECT_EQ(recorder.records[0].roundTripMs, row.roundTrip) << row.what;
    }
}

TEST(InterFrameSilence, ThreeAndAHalfCharactersButNeverBelowTwentyMs) {
    EXPECT_EQ(MeterLink::InterFrameSilenceMs(9600), 20u);
    EXPECT_EQ(MeterLink::InterFrameSilenceMs(19200), 20u);
    EXPECT_EQ(MeterLink::InterFrameSilenceMs(1200), 33u);  // 38.5 bit-ms / 1.2
}

}  // namespace
