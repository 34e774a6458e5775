// SPDX-License-Identifier: GPL-3.0-or-later
// The journal of writes: every field of a line as another JSON reader sees it, a follow-up
// tied to its write, one sync per line with the line already in the file, a journal that
// cannot be written said once, and the lines read back.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Journal.h"
#include "core/JournalReader.h"
#include "core/ReadingFields.h"

namespace {

namespace fs = std::filesystem;

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

QJsonObject Json(const std::string& line) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
    EXPECT_TRUE(doc.isObject()) << line;
    return doc.object();
}

meter::SettingsBlock Settings(std::uint16_t pt) {
    meter::SettingsBlock s;
    s.address = 7;
    s.wiring = 3;
    s.pt = pt;
    s.ct = 5;
    s.accuracy = 1;
    s.exponent = 3;
    s.shown = 2;
    s.baudCode = 4;
    s.parityCode = 1;
    return s;
}

// 2024-06-11T14:03:05.123Z
const auto kWhen = std::chrono::system_clock::time_point(std::chrono::milliseconds(1718114585123));

JournalWrite PtWrite() {
    JournalWrite w;
    w.time = kWhen;
    w.port = "/dev/ttyUSB0";
    w.line = "19200,E,8,1";
    w.address = 7;
    w.kind = "pt";
    w.value = {"100", true};
    w.frame = {0x07, 0x10, 0x00, 0x0E, 0x00, 0x02, 0x04, 0x00, 0x64, 0x00, 0x00, 0xAB, 0xCD};
    w.confirmed = true;
    w.before = Settings(1);
    w.after = Settings(100);
    return w;
}

class JournalFile : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = testing::TempDir() + "journal-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_folder);
        path = m_folder + "/deeper/metermonitor/journal.jsonl";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string m_folder;
    std::string path;
};

TEST_F(JournalFile, AWriteLineHoldsEveryField) {
    Journal journal(path, "meterctl");
    const Journal::Appended appended = journal.Append(PtWrite());
    ASSERT_EQ(appended.error, 0);
    EXPECT_FALSE(appended.tell);
    const std::vector<std::string> lines = Lines(FileText(path));
    ASSERT_EQ(lines.size(), 1u) << "the folder is made and the line ends with its break";
    const QJsonObject o = Json(lines[0]);
    EXPECT_EQ(o["type"].toString(), "write");
    EXPECT_EQ(o["id"].toString().toStdString(), appended.id);
    EXPECT_TRUE(
        QString(o["time"].toString())
            .contains(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:05\.123[+-]\d\d:\d\d$)")))
        << o["time"].toString().toStdString();
    EXPECT_EQ(o["program"].toString(), "meterctl");
    EXPECT_EQ(o["port"].toString(), "/dev/ttyUSB0");
    EXPECT_EQ(o["line"].toString(), "19200,E,8,1");
    EXPECT_EQ(o["address"].toInt(), 7);
    EXPECT_EQ(o["kind"].toString(), "pt");
    EXPECT_EQ(o["value"].toInt(), 100);
    EXPECT_TRUE(o["sequence"].isNull());
    EXPECT_EQ(o["frame"].toString(), "07 10 00 0E 00 02 04 00 64 00 00 AB CD");
    EXPECT_EQ(o["confirmed"].toBool(false), true);
    EXPECT_EQ(o["reason"].toString(), "");
    EXPECT_TRUE(o["exception_code"].isNull());
    for (const char* side : {"before", "after"}) {
        SCOPED_TRACE(side);
        const QJsonObject s = o[side].toObject();
        EXPECT_EQ(static_cast<std::size_t>(s.size()), SettingFieldNames().size());
        for (const char* name : SettingFieldNames()) {
            EXPECT_TRUE(s.contains(name)) << name;
        }
        EXPECT_EQ(s["pt"].toInt(), std::string(side) == "before" ? 1 : 100);
        EXPECT_EQ(s["address"].toInt(), 7);
        EXPECT_EQ(s["baud"].toInt(), 19200);
        EXPECT_EQ(s["parity"].toString(), "even");
        EXPECT_EQ(s["wiring_name"].toString(), "3p3w-balanced");
    }
    EXPECT_TRUE(o["intent"].isNull()) << "no intent line was named";
    EXPECT_EQ(o.size(), 17) << "no field beyond those named here";
}

TEST_F(JournalFile, StepsRefusalsAndFollowUps) {
    Journal journal(path, "metermonitor");
    JournalWrite step = PtWrite();
    step.kind = "clear-energy";
    step.value = {};
    step.step = 2;
    step.steps = 4;
    step.after.reset();
    JournalWrite refused = PtWrite();
    refused.kind = "parity";
    refused.value = {"odd", false};
    refused.confirmed = false;
    refused.reason = "exception";
    refused.exceptionCode = 3;
    refused.before.reset();
    const Journal::Appended first = journal.Append(step);
    const Journal::Appended second = journal.Append(refused);
    const Journal::Appended confirmedLater =
        journal.AppendFollowUp(first.id, {kWhen + std::chrono::seconds(2), Settings(5)});
    const Journal::Appended notConfirmed =
        journal.AppendFollowUp(second.id, {kWhen + std::chrono::seconds(3), std::nullopt});
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(confirmedLater.id, first.id);
    EXPECT_NE(notConfirmed.id, confirmedLater.id);
    const std::vector<std::string> lines = Lines(FileText(path));
    ASSERT_EQ(lines.size(), 4u);

    const QJsonObject a = Json(lines[0]);
    EXPECT_EQ(a["program"].toString(), "metermonitor");
    EXPECT_TRUE(a["value"].isNull());
    EXPECT_EQ(a["sequence"].toObject()["step"].toInt(), 2);
    EXPECT_EQ(a["sequence"].toObject()["steps"].toInt(), 4);
    EXPECT_TRUE(a["after"].isNull());
    const QJsonObject b = Json(lines[1]);
    EXPECT_EQ(b["value"].toString(), "odd");
    EXPECT_EQ(b["confirmed"].toBool(true), false);
    EXPECT_EQ(b["reason"].toString(), "exception");
    EXPECT_EQ(b["exception_code"].toInt(), 3);
    EXPECT_TRUE(b["before"].isNull());
    for (const auto& [text, follows, confirmed] :
         {std::tuple{lines[2], first.id, true}, std::tuple{lines[3], second.id, false}}) {
        const QJsonObject f = Json(text);
        EXPECT_EQ(f["type"].toString(), "follow_up");
        EXPECT_EQ(f["follows"].toString().toStdString(), follows);
        EXPECT_EQ(f["program"].toString(), "metermonitor");
        EXPECT_EQ(f["confirmed_by_poll"].toBool(!confirmed), confirmed);
        EXPECT_EQ(f["after"].isObject(), confirmed);
        EXPECT_EQ(f.size(), 7);
    }

    // Read back: every field of both kinds of line.
    const JournalContents back = ReadJournal(path);
    ASSERT_EQ(back.error, 0);
    EXPECT_EQ(back.unreadable, 0);
    ASSERT_EQ(back.entries.size(), 4u);
    const JournalEntry& e = back.entries[0];
    EXPECT_FALSE(e.followUp);
    EXPECT_EQ(e.id, first.id);
    EXPECT_EQ(e.timeMs, 1718114585123);
    EXPECT_EQ(e.port, "/dev/ttyUSB0");
    EXPECT_EQ(e.line, "19200,E,8,1");
    EXPECT_EQ(e.address, 7);
    EXPECT_EQ(e.kind, "clear-energy");
    EXPECT_EQ(e.value, "");
    EXPECT_EQ(e.step, 2);
    EXPECT_EQ(e.steps, 4);
    EXPECT_EQ(e.frame, "07 10 00 0E 00 02 04 00 64 00 00 AB CD");
    EXPECT_TRUE(e.confirmed);
    ASSERT_EQ(e.before.size(), SettingFieldNames().size());
    EXPECT_EQ(e.before[3], (std::pair<std::string, std::string>("pt", "1")));
    EXPECT_EQ(e.before[8], (std::pair<std::string, std::string>("parity", "even")));
    EXPECT_TRUE(e.after.empty());
    EXPECT_EQ(e.raw, lines[0]);
    EXPECT_EQ(back.entries[1].value, "odd");
    EXPECT_EQ(back.entries[1].reason, "exception");
    EXPECT_EQ(back.entries[1].exceptionCode, 3);
    EXPECT_TRUE(back.entries[1].before.empty());
    EXPECT_TRUE(back.entries[2].followUp);
    EXPECT_EQ(back.entries[2].follows, first.id);
    EXPECT_TRUE(back.entries[2].confirmed);
    EXPECT_EQ(back.entries[2].after[3].second, "5");
    EXPECT_FALSE(back.entries[3].confirmed);
    EXPECT_TRUE(back.entries[3].after.empty());
}

// An intent line holds the request and the settings before it; the reader keeps an intent
// only while no write names it: a frame that went out with no end journaled.
TEST_F(JournalFile, AnIntentStandsUntilItsWriteEndsIt) {
    int syncs = 0;
    Journal journal(path, "meterctl", [&](int fd) { return ++syncs, Journal::DataSync(fd); });
    JournalWrite asked = PtWrite();
    const Journal::Appended ended = journal.AppendIntent(asked);
    asked.intent = ended.id;
    journal.Append(asked);
    JournalWrite step = PtWrite();
    step.kind = "factory-init";
    step.value = {};
    step.step = 3;
    step.steps = 9;
    const Journal::Appended left = journal.AppendIntent(step);
    EXPECT_EQ(syncs, 3) << "an intent is synced as a write is";

    const std::vector<std::string> lines = Lines(FileText(path));
    ASSERT_EQ(lines.size(), 3u);
    const QJsonObject intent = Json(lines[0]);
    EXPECT_EQ(intent["type"].toString(), "intent");
    EXPECT_EQ(intent["id"].toString().toStdString(), ended.id);
    EXPECT_EQ(intent["frame"].toString(), "07 10 00 0E 00 02 04 00 64 00 00 AB CD");
    EXPECT_EQ(intent["before"].toObject()["pt"].toInt(), 1);
    EXPECT_EQ(intent.size(), 12) << "the request and the settings before; no answer";
    for (const char* answer : {"confirmed", "reason", "after", "intent"}) {
        EXPECT_FALSE(intent.contains(answer)) << answer;
    }
    EXPECT_EQ(Json(lines[1])["intent"].toString().toStdString(), ended.id);
    EXPECT_EQ(Json(lines[2])["sequence"].toObject()["step"].toInt(), 3);

    const JournalContents back = ReadJournal(path);
    EXPECT_EQ(back.unreadable, 0);
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_FALSE(back.entries[0].intent);
    EXPECT_EQ(back.entries[0].completes, ended.id);
    const JournalEntry& unknown = back.entries[1];
    EXPECT_TRUE(unknown.intent);
    EXPECT_EQ(unknown.id, left.id);
    EXPECT_EQ(unknown.kind, "factory-init");
    EXPECT_EQ(unknown.steps, 9);
    EXPECT_FALSE(unknown.confirmed);
    EXPECT_EQ(unknown.before[3].second, "1");
    EXPECT_TRUE(unknown.after.empty());
    EXPECT_EQ(unknown.raw, lines[2]);
}

// The sync comes once per line, after the whole line is in the file.
TEST_F(JournalFile, EachLineIsSyncedOnceWritten) {
    std::vector<std::size_t> linesAtSync;
    Journal journal(path, "meterctl", [&](int fd) {
        linesAtSync.push_back(Lines(FileText(path)).size());
        return Journal::DataSync(fd);
    });
    const Journal::Appended write = journal.Append(PtWrite());
    journal.Append(PtWrite());
    journal.AppendFollowUp(write.id, {kWhen, Settings(3)});
    EXPECT_EQ(linesAtSync, (std::vector<std::size_t>{1, 2, 3}));
}

TEST_F(JournalFile, AFailureIsToldOnceUntilTheJournalWorksAgain) {
    bool failing = true;
    int syncs = 0;
    Journal journal(path, "meterctl", [&](int) {
        ++syncs;
        errno = EIO;
        return failing ? -1 : 0;
    });
    const Journal::Appended first = journal.Append(PtWrite());
    const Journal::Appended second = journal.Append(PtWrite());
    failing = false;
    const Journal::Appended third = journal.Append(PtWrite());
    failing = true;
    const Journal::Appended fourth = journal.Append(PtWrite());
    EXPECT_EQ(syncs, 4);
    EXPECT_EQ(first.error, EIO);
    EXPECT_TRUE(first.tell);
    EXPECT_EQ(second.error, EIO);
    EXPECT_FALSE(second.tell);
    EXPECT_EQ(third.error, 0);
    EXPECT_FALSE(third.tell);
    EXPECT_TRUE(fourth.tell);
    EXPECT_FALSE(first.id.empty());
    EXPECT_NE(first.id, second.id);
}

TEST_F(JournalFile, AJournalThatCannotBeWritten) {
    fs::create_directories(m_folder);
    const std::string file = m_folder + "/a-file";
    std::ofstream(file) << "x";
    const std::string folder = m_folder + "/journal-is-a-folder";
    fs::create_directories(folder);
    const struct {
        const char* name;
        std::string path;
        int error;
    } rows[] = {
        {"a file where the folder should be", file + "/metermonitor/journal.jsonl", ENOTDIR},
        {"a folder where the file should be", folder, EISDIR},
        {"no home", "", ENOENT},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int syncs = 0;
        Journal journal(row.path, "meterctl", [&](int) { return ++syncs, 0; });
        const Journal::Appended first = journal.Append(PtWrite());
        const Journal::Appended second = journal.AppendFollowUp(first.id, {kWhen, std::nullopt});
        EXPECT_EQ(first.error, row.error);
        EXPECT_TRUE(first.tell);
        EXPECT_EQ(second.error, row.error);
        EXPECT_FALSE(second.tell);
        EXPECT_EQ(syncs, 0);
    }
}

// A line cut short by a full disk is ended, so the next one stands on a line of its own;
// lines that are not the journal's are counted, not shown.
TEST_F(JournalFile, ALineCutShortIsEnded) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "{\"type\": \"write\", \"id\": \"x\", \"ti";
    Journal journal(path, "meterctl");
    journal.Append(PtWrite());
    std::ofstream(path, std::ios::app) << "\n[1, 2]\n{\"type\": \"other\", \"id\": \"y\"}\n";
    const JournalContents back = ReadJournal(path);
    EXPECT_EQ(back.entries.size(), 1u);
    EXPECT_EQ(back.unreadable, 3);
    EXPECT_EQ(ReadJournal(m_folder + "/none.jsonl").error, ENOENT);
}

TEST(JournalPath, XdgDataHomeElseTheHomeFolder) {
    const struct {
        const char* xdg;
        const char* home;
        const char* path;
    } rows[] = {
        {"/data", "/home/li", "/data/metermonitor/journal.jsonl"},
        {nullptr, "/home/li", "/home/li/.local/share/metermonitor/journal.jsonl"},
        {"", "/home/li", "/home/li/.local/share/metermonitor/journal.jsonl"},
        {"relative/data", "/home/li", "/home/li/.local/share/metermonitor/journal.jsonl"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(JournalPath(row.xdg, row.home), row.path)
            << (row.xdg ? row.xdg : "-") << " " << (row.home ? row.home : "-");
    }
}

}  // namespace
