// SPDX-License-Identifier: GPL-3.0-or-later
// One poll, two programs: the window's log row and meterctl's watch record are built from the
// same replies by the builders each program calls, and must agree field by field.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/session/MeterReading.h"
#include "meter/MeterMap.h"
#include "meter/Reading.h"
#include "monitor/log/CsvRows.h"
#include "sim/MeterModel.h"
#include "tests/support/CsvFields.h"
#include "tests/support/FrameBytes.h"
#include "words/ReasonWords.h"

namespace {

constexpr const char* kTime = "2024-06-11T22:03:05.123+08:00";

// A meter with settings unlike the defaults and live values in every unit range.
struct WorkedReplies {
    std::vector<std::uint8_t> settings;  // reply frames
    std::vector<std::uint8_t> values;

    WorkedReplies() {
        MeterModel meter(MeterIdentity{7, 19200, 1});
        const Bytes pt = WriteTwo(7, reg::kPt, 100, 0);
        const Bytes ct = WriteTwo(7, reg::kCt, 5, 0);
        const Bytes wiring = WriteOne(7, reg::kWiring, 5);  // 3P4W balanced: every value live
        const Bytes accuracy = WriteOne(7, reg::kAccuracy, 1);
        for (const Bytes& write : {pt, ct, wiring, accuracy}) {
            EXPECT_TRUE(meter.Handle(write.data(), write.size()));
            meter.CommitPending();
        }
        meter.Advance(3600.0);
        meter.SetFrozen(true);
        settings = Reply(meter, meter::kSystemBlock, meter::kSystemRegisters);
        values = Reply(meter, meter::kMeasureBlock, meter::kMeasureRegisters);
    }

    static std::vector<std::uint8_t> Reply(MeterModel& meter, std::uint16_t first,
                                           std::uint16_t count) {
        const Bytes request = ReadRequest(7, first, count);
        const auto reply = meter.Handle(request.data(), request.size());
        EXPECT_TRUE(reply && reply->size() == 2u * count + 5u);
        return reply ? *reply : std::vector<std::uint8_t>(2u * count + 5u, 0);
    }
};

cli::ExchangeOutcome Found(const std::vector<std::uint8_t>& reply) {
    cli::ExchangeOutcome outcome;
    outcome.ok = true;
    outcome.verdict = {FailureReason::None};
    outcome.reply = reply;
    return outcome;
}

// The window's tick as MonitorViews builds it from the data bytes it found.
CsvTick WindowTick(const WorkedReplies& replies, bool valuesFound, const ReplyVerdict& verdict) {
    CsvTick tick;
    tick.timestamp = kTime;
    tick.settings = meter::ParseSettingsBlock(replies.settings.data() + 3);
    if (valuesFound) {
        tick.reading = meter::BuildReading(*tick.settings, replies.values.data() + 3,
                                           meter::kPowerScaleAfterSettingsRead);
    } else {
        tick.verdict = verdict;
    }
    return tick;
}

TEST(PollRecord, ReasonKeysAreStable) {
    const struct {
        FailureReason reason;
        const char* key;
    } rows[] = {
        {FailureReason::None, ""},
        {FailureReason::NoReply, "no_reply"},
        {FailureReason::BadCrc, "bad_crc"},
        {FailureReason::TooShort, "too_short"},
        {FailureReason::Garbage, "garbage"},
        {FailureReason::Echo, "echo"},
        {FailureReason::OtherAddress, "other_address"},
        {FailureReason::Exception, "exception"},
        {FailureReason::PortError, "port_error"},
        {FailureReason::LateReply, "late_reply"},
        {FailureReason::Broadcast, "broadcast"},
        {FailureReason::BadFrame, "bad_frame"},
    };
    for (const auto& row : rows) {
        EXPECT_STREQ(ReasonKey(row.reason), row.key);
    }
}

TEST(PollRecord, WindowLogAndWatchWriteTheSameColumns) {
    EXPECT_EQ(CsvHeader(), cli::WatchCsvHeader());
}

TEST(PollRecord, WindowRowAndWatchRecordOfOneReplyAgreeFieldByField) {
    const WorkedReplies replies;
    const std::string window = CsvRow(WindowTick(replies, true, {}));
    const std::string watch =
        cli::WatchRecord(cli::OutputFormat::Csv, kTime,
                         cli::JudgeWatchPoll(Found(replies.settings), Found(replies.values)));
    const std::vector<std::string> header = CsvFields(CsvHeader());
    const std::vector<std::string> a = CsvFields(window);
    const std::vector<std::string> b = CsvFields(watch);
    ASSERT_EQ(a.size(), header.size());
    ASSERT_EQ(b.size(), header.size());
    for (std::size_t i = 0; i < header.size(); ++i) {
        EXPECT_EQ(a[i], b[i]) << header[i];
    }
    EXPECT_EQ(window, watch);
    // The worked meter's settings made it in.
    EXPECT_EQ(a[4], "7");
    EXPECT_EQ(a[7], "100");
    EXPECT_EQ(a[11], "19200");
    EXPECT_EQ(a[12], "odd");
    EXPECT_NE(a[17], "0.00") << "live values";
}

// The values failed after the settings came: both write the settings, the same reason key,
// and no values; only the words of the reason are each program's own.
TEST(PollRecord, FailedPollsAgreeButForTheWordsOfTheReason) {
    const WorkedReplies replies;
    const struct {
        ReplyVerdict verdict;
        const char* key;
        const char* window;
        const char* watch;
    } rows[] = {
        {{FailureReason::NoReply, 0, 0}, "no_reply", "无应答", "measurements: no reply"},
        {{FailureReason::OtherAddress, 0, 9},
         "other_address",
         "收到地址 9 的应答",
         "measurements: a reply from address 9"},
        {{FailureReason::BadCrc, 0, 0}, "bad_crc", nullptr, "measurements: a reply with a bad CRC"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        cli::ExchangeOutcome values;
        values.verdict = row.verdict;
        const std::vector<std::string> a =
            CsvFields(CsvRow(WindowTick(replies, false, row.verdict)));
        const std::vector<std::string> b = CsvFields(cli::WatchRecord(
            cli::OutputFormat::Csv, kTime, cli::JudgeWatchPoll(Found(replies.settings), values)));
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (i != 3) {
                EXPECT_EQ(a[i], b[i]) << i;
            }
        }
        EXPECT_EQ(a[1], "0");
        EXPECT_EQ(a[2], row.key);
        if (row.window != nullptr) {
            EXPECT_EQ(a[3], row.window);
        }
        EXPECT_EQ(b[3], row.watch);
        EXPECT_EQ(a[4], "7");
        EXPECT_EQ(a.back(), "");
    }
}

// The JSON record of watch carries the reason the same way.
TEST(PollRecord, WatchJsonCarriesTheSameReasonKey) {
    const WorkedReplies replies;
    cli::ExchangeOutcome values;
    values.verdict = {FailureReason::Echo};
    const std::string line = cli::WatchRecord(cli::OutputFormat::Jsonl, kTime,
                                              cli::JudgeWatchPoll(Found(replies.settings), values));
    const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    EXPECT_EQ(record["reason"].toString(), "echo");
    EXPECT_EQ(record["reason_text"].toString(),
              "measurements: only our own request came back (the adapter echoes)");
    EXPECT_EQ(record["settings"].toObject()["address"].toInt(), 7);
    EXPECT_FALSE(record["ok"].toBool());
}

}  // namespace
