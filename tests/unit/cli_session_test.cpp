// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl's exchanges on the fake line and virtual clock: framed waits, retries, the gap
// between frames, an echoing adapter and a lost port.

#include <gtest/gtest.h>

#include "cli/commands/CommandJournal.h"
#include "cli/commands/ScanProbes.h"
#include "cli/commands/SettingWrite.h"
#include "cli/options/CliOptions.h"
#include "cli/session/MeterSession.h"
#include "core/ExchangeWait.h"
#include "core/Journal.h"
#include "meter/MeterMap.h"
#include "sim/MeterModel.h"
#include "tests/support/FakeSerialBackend.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/MeterLine.h"
#include "tests/support/VirtualClock.h"

using namespace cli;

namespace {

class CliSession : public ::testing::Test {
protected:
    void SetUp() override {
        UseMeter(backend, &meter);
        ASSERT_FALSE(session.Open("/dev/ttyFAKE", 9600, 0).has_value());
    }

    ExchangeOutcome ReadSettings(int retries, std::uint32_t timeoutMs = 1000) {
        return session.Read(1, meter::kSystemBlock, meter::kSystemRegisters, timeoutMs, retries);
    }

    VirtualClock clock;
    FakeSerialBackend backend{clock};
    MeterModel meter;
    MeterSession session{backend, clock};
};

TEST(CliSessionWait, NeverShorterThanTheReplyOnTheWire) {
    const struct {
        std::uint32_t timeout;
        int replyLength;
        int baud;
        std::uint32_t wait;
    } rows[] = {
        {100, 7, 9600, 100},                        // 9 ms of reply and 20 ms of silence fit
        {40, 7, 9600, 40},      {40, 7, 1200, 98},  // 65 ms of reply and 33 ms of silence
        {100, 87, 1200, 831},                       // the measurement block at 1200 baud
        {1000, 87, 9600, 1000},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(FramedWaitMs(row.timeout, row.replyLength, row.baud), row.wait)
            << row.timeout << " ms, " << row.replyLength << " bytes, " << row.baud;
    }
}

TEST_F(CliSession, ReadsAreRetriedUnlessRefused) {
    const auto reply = [&](std::uint16_t registers) {
        std::uint8_t frame[kTxFrameSize];
        const int n = BuildReadRequest(frame, 1, meter::kSystemBlock, registers);
        return meter.Handle(frame, static_cast<std::size_t>(n)).value();
    };
    const Bytes exception = {0x01, 0x83, 0x02, 0xC0, 0xF1};
    const struct {
        const char* name;
        std::vector<Bytes> script;  // one entry per request; empty: silence
        int retries;
        bool ok;
        int attempts;
        FailureReason reason;
    } rows[] = {
        {"answered at once", {reply(19)}, 1, true, 1, FailureReason::None},
        {"silence, then a reply", {{}, reply(19)}, 1, true, 2, FailureReason::None},
        {"silence twice", {{}, {}, reply(19)}, 1, false, 2, FailureReason::NoReply},
        {"no retry asked", {{}, reply(19)}, 0, false, 1, FailureReason::NoReply},
        {"an exception is an answer",
         {exception, reply(19)},
         3,
         false,
         1,
         FailureReason::Exception},
        {"a wrong length, then a reply", {reply(1), reply(19)}, 1, true, 2, FailureReason::None},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        backend.ClearSent();
        for (const Bytes& bytes : row.script) {
            backend.ScriptReply(bytes);
        }
        const ExchangeOutcome outcome = ReadSettings(row.retries);
        EXPECT_EQ(outcome.ok, row.ok);
        EXPECT_EQ(outcome.attempts, row.attempts);
        EXPECT_EQ(backend.Sent().size(), static_cast<std::size_t>(row.attempts));
        EXPECT_EQ(outcome.verdict.reason, row.reason);
        if (row.ok) {
            EXPECT_EQ(outcome.Data()[1], meter.Identity().address);
        }
        // Leave no script behind for the next row.
        while (backend.Sent().size() < row.script.size()) {
            ReadSettings(0);
        }
    }
}

// What no answer to the request explains: bytes already waiting, noise, another's reply.
TEST_F(CliSession, StrayBytesAreCounted) {
    std::uint8_t frame[kTxFrameSize];
    const int n = BuildReadRequest(frame, 1, meter::kSystemBlock, meter::kProbeRegisters);
    const Bytes reply = meter.Handle(frame, static_cast<std::size_t>(n)).value();
    Bytes noisy = {0x00, 0xFF, 0x3C};
    noisy.insert(noisy.end(), reply.begin(), reply.end());
    Bytes other = reply;
    other[0] = 2;
    AppendCrc(other.data(), static_cast<std::int16_t>(other.size() - 2));
    const Bytes exception = {0x01, 0x83, 0x02, 0xC0, 0xF1};
    const struct {
        const char* name;
        Bytes waiting;  // before the request
        Bytes answer;
        bool ok;
        int stray;
    } rows[] = {
        {"a reply alone", {}, reply, true, 0},
        {"bytes waiting before the request", {0x01, 0x03}, reply, true, 2},
        {"noise ahead of the reply", {}, noisy, true, 3},
        {"another meter's reply", {}, other, false, 7},
        {"an exception", {}, exception, false, 0},
        {"silence", {}, {}, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.waiting.empty()) {
            backend.Inject(row.waiting);
        }
        backend.ScriptReply(row.answer);
        const ExchangeOutcome outcome =
            session.Read(1, meter::kSystemBlock, meter::kProbeRegisters, 100, 0);
        EXPECT_EQ(outcome.ok, row.ok);
        EXPECT_EQ(outcome.stray, row.stray);
    }
}

TEST(ScanProbe, WhatAnAnswerSays) {
    const auto outcome = [](bool ok, FailureReason reason, std::uint8_t code, int stray) {
        ExchangeOutcome o;
        o.ok = ok;
        o.verdict = {reason, code};
        o.stray = stray;
        return o;
    };
    const struct {
        const char* name;
        ExchangeOutcome probe;
        ProbeAnswer answer;
    } rows[] = {
        {"a reply", outcome(true, FailureReason::None, 0, 0), ProbeAnswer::Meter},
        {"a meter's refusal", outcome(false, FailureReason::Exception, 2, 0), ProbeAnswer::Meter},
        {"a gateway's nobody there", outcome(false, FailureReason::Exception, 11, 0),
         ProbeAnswer::Nobody},
        {"a gateway's no path", outcome(false, FailureReason::Exception, 10, 0),
         ProbeAnswer::NoPath},
        {"silence", outcome(false, FailureReason::NoReply, 0, 0), ProbeAnswer::Nobody},
        {"bytes that made nothing", outcome(false, FailureReason::NoReply, 0, 4),
         ProbeAnswer::Garbled},
        {"another's reply", outcome(false, FailureReason::OtherAddress, 0, 7),
         ProbeAnswer::Garbled},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(JudgeProbe(row.probe), row.answer) << row.name;
    }
}

TEST_F(CliSession, TheNextRequestWaitsThreeAndAHalfCharacters) {
    ASSERT_TRUE(ReadSettings(0).ok);
    const std::uint32_t afterFirst = clock.GetTickCount();
    const ExchangeOutcome second = ReadSettings(0);
    ASSERT_TRUE(second.ok);
    // 3.5 characters of 11 bits at 9600 baud, rounded up.
    EXPECT_EQ(clock.GetTickCount() - afterFirst - second.elapsedMs, 5u);
}

TEST_F(CliSession, SilenceEndsAtTheTimeoutAfterTheRequest) {
    backend.ScriptReply({});
    const std::uint32_t start = clock.GetTickCount();
    const ExchangeOutcome outcome = ReadSettings(0, 300);
    EXPECT_FALSE(outcome.ok);
    // 8 request bytes take 10 ms at 9600 baud; the timeout runs from their end.
    EXPECT_EQ(clock.GetTickCount() - start, 310u);
}

TEST_F(CliSession, AnEchoAheadOfTheReplyIsSkippedAndNoted) {
    std::uint8_t frame[kTxFrameSize];
    const int n = BuildReadRequest(frame, 1, meter::kSystemBlock, meter::kSystemRegisters);
    Bytes echoAndReply(frame, frame + n);
    const Bytes reply = meter.Handle(frame, static_cast<std::size_t>(n)).value();
    echoAndReply.insert(echoAndReply.end(), reply.begin(), reply.end());
    backend.ScriptReply(echoAndReply);
    const ExchangeOutcome outcome = ReadSettings(0);
    EXPECT_TRUE(outcome.ok);
    EXPECT_TRUE(outcome.echoed);
    EXPECT_EQ(outcome.reply, reply);

    EXPECT_FALSE(ReadSettings(0).echoed);
}

TEST_F(CliSession, WritesGoOutOnceAndALostPortIsNamed) {
    backend.ScriptReply({});
    const ExchangeOutcome unanswered = session.WriteSingle(1, reg::kAddress, 5, 200);
    EXPECT_FALSE(unanswered.ok);
    EXPECT_EQ(backend.Sent().size(), 1u);

    const ExchangeOutcome confirmed = session.WriteRatio(1, reg::kPt, 100, 200);
    EXPECT_TRUE(confirmed.ok);
    EXPECT_EQ(meter.Pt(), 100);

    backend.Unplug();
    const ExchangeOutcome lost = ReadSettings(3);
    EXPECT_EQ(lost.attempts, 1);
    ASSERT_TRUE(lost.portError.has_value());
    EXPECT_EQ(lost.portError->kind, PortErrorKind::Gone);
    EXPECT_EQ(lost.portError->device, "/dev/ttyFAKE");
}

// A gateway that closes the connection after a write went out leaves it in doubt: the write
// is never sent again; a read on a new connection tells whether the meter took it.
TEST_F(CliSession, AWriteInDoubtIsProvedByAReadOnANewConnectionNeverResent) {
    for (const bool reached : {false, true}) {
        SCOPED_TRACE(reached ? "the meter got the write" : "the write never reached the meter");
        meter = MeterModel{};
        ASSERT_FALSE(session.Open("/dev/ttyFAKE", 9600, 0).has_value());
        const int opens = backend.OpenCount();
        backend.ClearSent();
        Journal journal(testing::TempDir() + "in-doubt-journal.jsonl", "meterctl");
        CommandJournal record(journal, std::nullopt);
        backend.DropAfterNextSend(reached);
        const WriteProof proof =
            WriteSetting(CliOptions{}, session, LinePlace{}, Setting{SetTarget::Pt, 100}, record);
        EXPECT_EQ(backend.OpenCount(), opens + 1);
        std::size_t writes = 0;
        for (const auto& frame : backend.Sent()) {
            writes += frame.size() > 1 && (frame[1] == 0x10 || frame[1] == 0x06) ? 1 : 0;
        }
        EXPECT_EQ(writes, 1u);
        EXPECT_FALSE(proof.portError.has_value());
        EXPECT_EQ(proof.outcome,
                  reached ? WriteProof::Outcome::Took : WriteProof::Outcome::NotHeld);
        EXPECT_EQ(meter.Pt(), reached ? 100 : 1);
    }
}

}  // namespace
