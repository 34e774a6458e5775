// SPDX-License-Identifier: GPL-3.0-or-later
// watch's parts apart from the line: whose turn it is among several meters, the record file
// that never ends in half a record, and the live table's lines.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "cli/session/MeterReading.h"
#include "cli/session/PollRota.h"
#include "cli/sinks/LiveTable.h"
#include "cli/sinks/RecordFile.h"

namespace {

using cli::OutputFormat;
using cli::PollRota;
using std::chrono::seconds;

TEST(PollRota, AFailingMeterWaitsLongerEachTimeUpToAMinuteAndAnAnswerEndsIt) {
    PollRota rota({1, 9});
    const PollRota::TimePoint t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(rota.Due(0, t0));
    EXPECT_TRUE(rota.Due(1, t0));
    // Meter 9 fails again and again; each wait runs from the end of the attempt.
    const int expected[] = {1, 2, 4, 8, 16, 32, 60, 60, 60};
    PollRota::TimePoint t = t0;
    for (const int wait : expected) {
        SCOPED_TRACE(wait);
        rota.Polled(1, PollRota::Outcome::Silent, t);
        EXPECT_EQ(rota.At(1).backoff, seconds(wait));
        EXPECT_FALSE(rota.Due(1, t + seconds(wait) - std::chrono::milliseconds(1)));
        EXPECT_TRUE(rota.Due(1, t + seconds(wait)));
        EXPECT_EQ(rota.NextDue(), PollRota::TimePoint{}) << "meter 1 is never held back";
        t += seconds(wait);
    }
    EXPECT_EQ(rota.At(1).polls, 9);
    EXPECT_EQ(rota.At(1).failures, 9);
    // It answers: in turn again, and a new failure starts from 1 s.
    rota.Polled(1, PollRota::Outcome::Answered, t);
    EXPECT_EQ(rota.At(1).backoff, seconds(0));
    EXPECT_TRUE(rota.Due(1, t));
    rota.Polled(1, PollRota::Outcome::Silent, t);
    EXPECT_EQ(rota.At(1).backoff, seconds(1));
    EXPECT_EQ(rota.At(1).failures, 10);
}

TEST(PollRota, ALineThatFailsHoldsNoMeterBackAndAllHeldBackWaitForTheFirst) {
    PollRota rota({2, 5});
    const PollRota::TimePoint t0 = std::chrono::steady_clock::now();
    rota.Polled(0, PollRota::Outcome::LineFailed, t0);  // a port error
    EXPECT_TRUE(rota.Due(0, t0));
    EXPECT_EQ(rota.At(0).failures, 1);
    rota.Polled(0, PollRota::Outcome::Failed, t0);
    rota.Polled(0, PollRota::Outcome::Silent, t0);  // now 2 s
    rota.Polled(1, PollRota::Outcome::Failed, t0);  // 1 s
    EXPECT_EQ(rota.NextDue(), t0 + seconds(1));
}

std::string TempPath(const std::string& name) {
    return testing::TempDir() + "record-file-" + std::to_string(getpid()) + "-" + name;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string kHeader = "time,ok,reason\n";

TEST(RecordFile, AppendsOnlyAfterAWholeRecordOfTheSameForm) {
    const std::string kJsonRecord = "{\"time\": \"T1\", \"ok\": true}\n";
    const struct {
        const char* name;
        OutputFormat format;
        std::string before;  // "\x01": no file at all
        bool ok;
        bool usage;
        std::string after;  // once a record "R\n" is appended
        const char* notice;
    } rows[] = {
        {"a new file gets the header", OutputFormat::Csv, "\x01", true, false, kHeader + "R\n", ""},
        {"an empty file gets the header", OutputFormat::Csv, "", true, false, kHeader + "R\n", ""},
        {"whole records are followed", OutputFormat::Csv, kHeader + "a\n", true, false,
         kHeader + "a\nR\n", ""},
        {"a torn last record is cut away", OutputFormat::Csv, kHeader + "a\nb,1,no_re", true, false,
         kHeader + "a\nR\n", "ended in a record cut short (9 bytes after"},
        {"a torn header is begun again", OutputFormat::Csv, "time,o", true, false, kHeader + "R\n",
         "cut back to the last whole record"},
        {"another header is left alone", OutputFormat::Csv, "timestamp,address\n1,2\n", false, true,
         "timestamp,address\n1,2\n", ""},
        {"a file without a line break that is not ours is left alone", OutputFormat::Csv, "notes",
         false, true, "notes", ""},
        {"jsonl after jsonl", OutputFormat::Jsonl, kJsonRecord, true, false, kJsonRecord + "R\n",
         ""},
        {"a torn jsonl record is cut away", OutputFormat::Jsonl, kJsonRecord + "{\"time\": \"T2",
         true, false, kJsonRecord + "R\n", "cut short"},
        {"jsonl after csv is refused", OutputFormat::Jsonl, kHeader, false, true, kHeader, ""},
        {"csv after jsonl is refused", OutputFormat::Csv, kJsonRecord, false, true, kJsonRecord,
         ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = TempPath("form");
        unlink(path.c_str());
        if (row.before != "\x01") {
            WriteFile(path, row.before);
        }
        {
            cli::RecordFile file;
            const cli::RecordFile::Opened opened =
                file.Open(path, row.format, row.format == OutputFormat::Csv ? kHeader : "");
            EXPECT_EQ(opened.ok, row.ok) << opened.error;
            EXPECT_EQ(opened.usage, row.usage);
            EXPECT_NE(opened.notice.find(row.notice), std::string::npos) << opened.notice;
            EXPECT_EQ(opened.notice.empty(), std::string(row.notice).empty()) << opened.notice;
            if (!row.ok) {
                EXPECT_NE(opened.error.find("the file is left as it is"), std::string::npos)
                    << opened.error;
            }
            std::string error;
            if (opened.ok) {
                EXPECT_TRUE(file.Write("R\n", &error)) << error;
            }
        }
        EXPECT_EQ(FileText(path), row.after);
        unlink(path.c_str());
    }
}

TEST(RecordFile, AFullDiskSaysSoAndWritesNothingHalf) {
    // The header of a csv file, or the first record of jsonl, meets the full device.
    cli::RecordFile csv;
    const cli::RecordFile::Opened opened = csv.Open("/dev/full", OutputFormat::Csv, kHeader);
    EXPECT_FALSE(opened.ok);
    EXPECT_FALSE(opened.usage) << "the disk, not the file given";
    EXPECT_NE(opened.error.find("cannot write /dev/full: No space left on device"),
              std::string::npos)
        << opened.error;
    cli::RecordFile missing;
    EXPECT_TRUE(missing.Open("/nonexistent-dir/x.csv", OutputFormat::Csv, kHeader).usage);
    cli::RecordFile jsonl;
    ASSERT_TRUE(jsonl.Open("/dev/full", OutputFormat::Jsonl, "").ok);
    std::string error;
    EXPECT_FALSE(jsonl.Write("{\"time\": \"T\"}\n", &error));
    EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
}

TEST(WatchRecord, AFailedPollStillNamesTheMeterPolled) {
    cli::WatchPoll failed;
    failed.reasonKey = "no_reply";
    failed.reason = "settings: no reply";
    failed.address = 9;
    const std::string csv = cli::WatchRecord(OutputFormat::Csv, "T", failed);
    EXPECT_EQ(csv.rfind("T,0,no_reply,settings: no reply,9,,", 0), 0u) << csv;
    EXPECT_EQ(cli::WatchRecord(OutputFormat::Jsonl, "T", failed),
              "{\"time\": \"T\", \"ok\": false, \"reason\": \"no_reply\", \"reason_text\": "
              "\"settings: no reply\", \"address\": 9}\n");
    // The settings read came: its address stands in the column, the one polled in JSON.
    meter::SettingsBlock settings{};
    settings.address = 9;
    failed.settings = settings;
    EXPECT_EQ(cli::WatchRecord(OutputFormat::Csv, "T", failed)
                  .rfind("T,0,no_reply,settings: "
                         "no reply,9,0,",
                         0),
              0u);
    EXPECT_NE(cli::WatchRecord(OutputFormat::Jsonl, "T", failed)
                  .find("\"address\": 9, \"settings\": {\"address\": 9,"),
              std::string::npos);
}

cli::WatchEvent Event(std::uint8_t address, const std::string& time, const cli::WatchPoll& poll,
                      int backoff = 0) {
    cli::WatchEvent event;
    event.address = address;
    event.time = time;
    event.poll = &poll;
    event.backoff = seconds(backoff);
    return event;
}

TEST(LiveTable, ALinePerMeterWithItsLastPollAndCounts) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    cli::LiveTable table(null, {1, 9});
    cli::WatchPoll failed;
    failed.reasonKey = "no_reply";
    table.Polled(Event(9, "2025-03-07T14:05:09.015+01:00", failed, 8));
    table.Polled(Event(9, "2025-03-07T14:05:19.015+01:00", failed, 16));
    const std::vector<std::string> lines = table.Lines(79);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("addr  time      result", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "   1  -         not yet polled      -          -          -          0/0");
    EXPECT_EQ(lines[2], "   9  14:05:19  no_reply, next 16 s -          -          -          2/2");
    for (const std::string& line : table.Lines(20)) {
        EXPECT_LE(line.size(), 20u) << "no line wraps on a narrow terminal";
    }
    close(null);
}

}  // namespace
