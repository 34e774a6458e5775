// SPDX-License-Identifier: GPL-3.0-or-later
// The one transaction call on the fake line: the fixed waits of the window, the framed mode
// of the command line, and what the observer is told.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/MeterLink.h"
#include "link/CharacterTime.h"
#include "link/MSComm.h"
#include "link/ModbusFrames.h"
#include "sim/MeterModel.h"
#include "tests/support/FakeSerialBackend.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/MeterLine.h"
#include "tests/support/VirtualClock.h"
#include "tests/support/WorkedFrames.h"

namespace {

struct Recorder final : ExchangeObserver {
    std::vector<ExchangeRecord> records;
    void OnExchange(const ExchangeRecord& record) override { records.push_back(record); }
};

class CoreLink : public testing::Test {
protected:
    CoreLink() {
        UseMeter(backend, &meter);
        comm.SetCommPortPath("/dev/ttyFAKE0");
        EXPECT_TRUE(comm.SetSettings("9600,N,8,2"));
        EXPECT_TRUE(comm.SetPortOpen(true));
    }

    std::int16_t Probe(std::uint8_t address) { return BuildReadRequest(tx, address, 0x0300, 1); }
    TransactionOptions ProbeOptions(std::uint8_t address, FlushAt flush) const {
        TransactionOptions options;
        options.flush = flush;
        options.function = 0x03;
        options.address = address;
        options.replyLength = 7;
        return options;
    }
    FramedOptions Framed(std::uint8_t address, std::uint32_t timeoutMs = 1000) const {
        return {0x03, address, 7, timeoutMs};
    }

    VirtualClock clock;
    FakeSerialBackend backend{clock};
    MeterModel meter{MeterIdentity{1, 9600, 0}};
    CMSComm comm{backend};
    std::uint8_t tx[kTxFrameSize] = {};
    std::uint8_t rx[kRxBufSize] = {};
    MeterLink link{comm, clock, tx, rx};
};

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
