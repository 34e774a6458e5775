// SPDX-License-Identifier: GPL-3.0-or-later
// The one transaction call on the fake line: the fixed waits of the window, and what the
// observer is told.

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

TEST_F(CoreLink, FixedWaitFlushesOrKeepsStrayBytes) {
    const Bytes stray{0xAA, 0x55};
    backend.Inject(stray);
    TransactionResult kept = link.Transact(Probe(1), ProbeOptions(1, FlushAt::None));
    EXPECT_EQ(kept.found, 2) << "the search skips bytes left from before";
    EXPECT_EQ(kept.count, 9);
    EXPECT_EQ(clock.GetTickCount(), 300u);

    backend.Inject(stray);
    Recorder recorder;
    link.SetObserver(&recorder);
    TransactionResult flushed = link.Transact(Probe(1), ProbeOptions(1, FlushAt::BeforeRequest));
    EXPECT_EQ(flushed.found, 0);
    ASSERT_EQ(recorder.records.size(), 1u);
    const ExchangeRecord& record = recorder.records[0];
    ASSERT_EQ(record.flushes.size(), 1u);
    EXPECT_EQ(record.flushes[0].discarded, stray);
    EXPECT_EQ(record.request, Bytes(tx, tx + 8));
    EXPECT_EQ(record.received.size(), 7u);
    EXPECT_EQ(record.endMs - record.startMs, 300u);
    EXPECT_TRUE(record.searched);
    EXPECT_EQ(record.found, 0);

    link.SetObserver(nullptr);
    link.Transact(Probe(1), ProbeOptions(1, FlushAt::BeforeRequest));
    EXPECT_EQ(recorder.records.size(), 1u) << "a detached observer hears nothing";
}

TEST_F(CoreLink, FlushAfterSendingDropsWhatCameBefore) {
    backend.Inject({0xAA});
    Recorder recorder;
    link.SetObserver(&recorder);
    TransactionOptions options = ProbeOptions(1, FlushAt::AfterSend);
    options.waitMs = 200;
    const TransactionResult result = link.Transact(Probe(1), options);
    EXPECT_EQ(result.found, 0);
    EXPECT_EQ(recorder.records.at(0).flushes.at(0).discarded, Bytes{0xAA});
    EXPECT_EQ(clock.GetTickCount(), 200u);
}

TEST_F(CoreLink, WithoutCollectionOrSearchNothingIsJudged) {
    TransactionOptions options = ProbeOptions(1, FlushAt::BeforeRequest);
    options.collect = false;
    options.search = false;
    const TransactionResult quiet = link.Transact(Probe(1), options);
    EXPECT_EQ(quiet.count, 0);
    EXPECT_EQ(quiet.found, -1);
    EXPECT_EQ(quiet.verdict.reason, FailureReason::None);
    options.collect = true;
    const TransactionResult counted = link.Transact(Probe(1), options);
    EXPECT_EQ(counted.count, 7) << "the late reply of the first exchange was flushed";
    EXPECT_EQ(counted.verdict.reason, FailureReason::None);
}

TEST_F(CoreLink, FailuresCarryTheirReason) {
    const TransactionResult silent = link.Transact(Probe(9), ProbeOptions(9, FlushAt::None));
    EXPECT_EQ(silent.verdict.reason, FailureReason::NoReply);

    comm.SetPortOpen(false);
    const TransactionResult closed = link.Transact(Probe(1), ProbeOptions(1, FlushAt::None));
    EXPECT_EQ(closed.verdict.reason, FailureReason::PortError);
    EXPECT_EQ(backend.Sent().size(), 1u) << "nothing goes out on a closed port";
}

// The whole reply of the exchange before turns up in this one: the meter is slower than the
// fixed wait. A failure of this exchange then says so, and the record names the exchange
// whose reply it was.
TEST_F(CoreLink, ALateReplyIsToldInTheNextExchange) {
    UseMeter(backend, nullptr);
    const Bytes reply7 = WithCrc({0x07, 0x03, 0x02, 0x00, 0x01});
    const Bytes reply8 = WithCrc({0x08, 0x03, 0x02, 0x00, 0x01});
    const Bytes exception8 = WithCrc({0x08, 0x83, 0x02});
    using Arrivals = std::vector<FakeSerialBackend::Arrival>;
    const struct {
        const char* what;
        FlushAt flush;
        Arrivals first;     // to the request to address 7, which waits 300 ms
        Arrivals second;    // to the request to address 8
        std::uint32_t gap;  // ms between the two exchanges
        FailureReason reason;
        bool late;
        bool flushed;
    } rows[] = {
        {"found behind the next request",
         FlushAt::None,
         {{350, reply7}},
         {},
         0,
         FailureReason::LateReply,
         true,
         false},
        {"thrown away by the next flush",
         FlushAt::BeforeRequest,
         {{320, {0xFF}}, {321, reply7}},
         {},
         50,
         FailureReason::LateReply,
         true,
         true},
        {"the next exchange finds its own reply after it",
         FlushAt::None,
         {{350, reply7}},
         {{60, reply8}},
         0,
         FailureReason::None,
         true,
         false},
        {"a refusal of the next request comes first",
         FlushAt::None,
         {{350, reply7}},
         {{60, exception8}},
         0,
         FailureReason::Exception,
         true,
         false},
        // Half of it inside the wait: a reply cut in two, not a late one.
        {"cut by the wait",
         FlushAt::None,
         {{200, {reply7.begin(), reply7.begin() + 3}}, {350, {reply7.begin() + 3, reply7.end()}}},
         {},
         0,
         FailureReason::Garbage,
         false,
         false},
        {"in time, then silence",
         FlushAt::None,
         {{60, reply7}},
         {},
         0,
         FailureReason::NoReply,
         false,
         false},
    };
    for (const auto& row : rows) {
        backend.DiscardInput();
        Recorder recorder;
        link.SetObserver(&recorder);
        int frame = 0;
        backend.SetResponder([&](const Bytes&, const LineSettings&) {
            return frame++ == 0 ? row.first : row.second;
        });
        link.Transact(Probe(7), ProbeOptions(7, FlushAt::None));
        clock.Advance(row.gap);
        TransactionOptions options = ProbeOptions(8, row.flush);
        const TransactionResult second = link.Transact(Probe(8), options);
        EXPECT_EQ(second.verdict.reason, row.reason) << row.what;
        ASSERT_EQ(recorder.records.size(), 2u) << row.what;
        const ExchangeRecord& record = recorder.records[1];
        EXPECT_EQ(record.sequence, recorder.records[0].sequence + 1) << row.what;
        ASSERT_EQ(record.lateReplyOf.has_value(), row.late) << row.what;
        if (row.late) {
            EXPECT_EQ(record.lateReplyOf->sequence, recorder.records[0].sequence) << row.what;
            EXPECT_EQ(record.lateReplyOf->flushed, row.flushed) << row.what;
            // Where it starts: after the byte of noise ahead of it in the flush.
            EXPECT_EQ(record.lateReplyOf->at, row.flushed ? 1 : 0) << row.what;
        }
        if (row.reason == FailureReason::LateReply) {
            EXPECT_EQ(second.verdict.otherAddress, 7) << row.what;
            EXPECT_EQ(second.verdict.waitMs, 300u) << row.what;
        }
        link.SetObserver(nullptr);
        // Told once: the exchange after the late one starts afresh.
        const TransactionResult third = link.Transact(Probe(9), ProbeOptions(9, FlushAt::None));
        EXPECT_NE(third.verdict.reason, FailureReason::LateReply) << row.what;
    }
}

// Over a network line the late reply is told as coming through a gateway, and the fixed wait
// it missed is the serial line's, unchanged.
TEST_F(CoreLink, ALateReplyThroughAGatewaySaysSo) {
    UseMeter(backend, nullptr);
    const Bytes reply7 = WithCrc({0x07, 0x03, 0x02, 0x00, 0x01});
    for (const char* port : {"/dev/ttyFAKE0", "rtu+tcp://10.0.0.7:4001", "tcp://gw:502"}) {
        comm.SetCommPortPath(port);
        backend.DiscardInput();
        int frame = 0;
        backend.SetResponder([&](const Bytes&, const LineSettings&) {
            return frame++ == 0 ? std::vector<FakeSerialBackend::Arrival>{{350, reply7}}
                                : std::vector<FakeSerialBackend::Arrival>{};
        });
        link.Transact(Probe(7), ProbeOptions(7, FlushAt::None));
        const TransactionResult second = link.Transact(Probe(8), ProbeOptions(8, FlushAt::None));
        EXPECT_EQ(second.verdict.reason, FailureReason::LateReply) << port;
        EXPECT_EQ(second.verdict.waitMs, 300u) << port;
        EXPECT_EQ(second.verdict.throughGateway, port[0] != '/') << port;
        (void)link.Transact(Probe(9), ProbeOptions(9, FlushAt::None));
    }
}

// A command's closing flush goes through the link: an observer sees what it throws away,
// and a late reply among it.
TEST_F(CoreLink, AFlushOnItsOwnIsReported) {
    UseMeter(backend, nullptr);
    const Bytes reply = WithCrc({0x01, 0x06, 0x00, 0x0E, 0x00, 0x64});
    backend.ScriptReply(reply, 400);
    std::int16_t length = BuildWriteSingle(tx, 1, 0x000E, 100);
    TransactionOptions options;
    options.function = 0x06;
    options.address = 1;
    options.replyLength = kWriteReplyLength;
    Recorder recorder;
    link.SetObserver(&recorder);
    EXPECT_FALSE(link.Transact(length, options).Found());
    clock.Advance(200);
    link.Discard();
    ASSERT_EQ(recorder.records.size(), 2u);
    const ExchangeRecord& flush = recorder.records[1];
    EXPECT_TRUE(flush.request.empty());
    EXPECT_FALSE(flush.collected);
    EXPECT_FALSE(flush.searched);
    ASSERT_EQ(flush.flushes.size(), 1u);
    EXPECT_EQ(flush.flushes[0].discarded, reply);
    ASSERT_TRUE(flush.lateReplyOf.has_value());
    EXPECT_EQ(flush.lateReplyOf->sequence, recorder.records[0].sequence);
    EXPECT_TRUE(flush.lateReplyOf->flushed);
    EXPECT_EQ(backend.BytesWaiting(), 0u);

    // Unwatched, it empties the buffer all the same.
    link.SetObserver(nullptr);
    backend.Inject({0x01, 0x02});
    link.Discard();
    EXPECT_EQ(backend.BytesWaiting(), 0u);
    EXPECT_EQ(recorder.records.size(), 2u);
}

// The round trip runs from the request's end on the wire (8 characters at 9600 baud: 10 ms)
// to the arrival of the reply's last byte, as the wait sees the count grow; the wait itself
// stays 300 ms.
TEST_F(CoreLink, RoundTripFromTheRequestsEndToTheReplysLastByte) {
    UseMeter(backend, nullptr);
    const Bytes reply = WorkedBytes("multiplier reply 1");
    const Bytes echo = WorkedBytes("probe address 1");
    using Arrivals = std::vector<FakeSerialBackend::Arrival>;
    const struct {
        const char* what;
        Bytes stray;  // waiting before the request
        Arrivals arrivals;
        std::optional<std::uint32_t> roundTrip;
    } rows[] = {
        {"a reply in one piece", {}, {{45, reply}}, 35},
        {"one character at a time",
         {},
         {{20, {reply.begin(), reply.begin() + 4}}, {27, {reply.begin() + 4, reply.end()}}},
         17},
        {"the echo first, then the reply", {}, {{10, echo}, {80, reply}}, 70},
        {"after stray bytes left from before", {0xAA, 0x55}, {{50, reply}}, 40},
        {"only stray bytes", {0xAA, 0x55}, {}, std::nullopt},
        {"nothing", {}, {}, std::nullopt},
        // No reply, no round trip: a broken one is not this exchange's reply.
        {"a broken reply", {}, {{30, {reply.begin(), reply.begin() + 3}}}, std::nullopt},
        {"an exception reply", {}, {{25, WithCrc({0x01, 0x83, 0x02})}}, 15},
    };
    for (const auto& row : rows) {
        backend.DiscardInput();
        clock.Set(1000);
        backend.Inject(row.stray);
        backend.SetResponder([&](const Bytes&, const LineSettings&) { return row.arrivals; });
        Recorder recorder;
        link.SetObserver(&recorder);
        link.Transact(Probe(1), ProbeOptions(1, FlushAt::None));
        link.SetObserver(nullptr);
        EXPECT_EQ(clock.GetTickCount(), 1300u) << row.what;
        ASSERT_EQ(recorder.records.size(), 1u) << row.what;
        EXPECT_EQ(recorder.records[0].roundTripMs, row.roundTrip) << row.what;
    }
}

}  // namespace
