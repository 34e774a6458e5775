// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl's journal against the simulated meter: a line for every write each command
// makes, with the frame the meter heard and the settings read around it; a journal that
// cannot be written is said once and the writes still go out; meterctl journal prints it.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/Journal.h"
#include "format/Hex.h"
#include "link/ModbusFrames.h"
#include "sim/MeterSimulator.h"
#include "tests/support/CliRun.h"

namespace {

using Args = std::vector<std::string>;

std::unique_ptr<MeterSimulator> StartMeter(MeterIdentity identity = {}) {
    auto sim = std::make_unique<MeterSimulator>(identity);
    std::string error;
    EXPECT_TRUE(sim->Start(&error)) << error;
    return sim;
}

// The journal's lines of one type ("" for all), in the file's order.
std::vector<QJsonObject> JournalObjects(const QString& type = QStringLiteral("write")) {
    std::vector<QJsonObject> lines;
    std::ifstream in(JournalFile());
    for (std::string line; std::getline(in, line);) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
        if (type.isEmpty() || doc.object()["type"].toString() == type) {
            lines.push_back(doc.object());
        }
    }
    return lines;
}

// The write frames the meter heard, as the journal writes them.
std::vector<QString> HeardWrites(MeterSimulator& sim) {
    std::vector<QString> frames;
    for (const auto& frame : sim.Heard()) {
        if (frame[1] == kFnWriteSingle || frame[1] == kFnWriteMultiple) {
            frames.push_back(QString::fromStdString(format::HexBytes(frame)));
        }
    }
    return frames;
}

// A folder nobody may write into: its mode for a user, the immutable flag for root (whom
// the mode does not stop).
bool ReadOnly(const std::string& folder, bool on) {
    if (geteuid() != 0) {
        return chmod(folder.c_str(), on ? 0555 : 0755) == 0;
    }
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return done;
}

class CliJournal : public ::testing::Test {
protected:
    void SetUp() override { std::remove(JournalFile().c_str()); }
};

TEST_F(CliJournal, EveryWriteWithTheSettingsAroundIt) {
    const struct {
        const char* name;
        Args args;
        const char* kind;
        QJsonValue value;
        int lines;
        const char* field;  // a setting the write changes
        QJsonValue before;
        QJsonValue after;
    } rows[] = {
        {"set pt", {"set", "pt", "100"}, "pt", 100, 1, "pt", 1, 100},
        {"set address", {"set", "address", "9"}, "address", 9, 1, "address", 1, 9},
        {"set parity", {"set", "parity", "odd"}, "parity", "odd", 1, "parity", "none", "odd"},
        {"accuracy", {"accuracy", "0.2"}, "accuracy", "0.2", 1, "accuracy_class", "0.5", "0.2"},
        {"clear-energy", {"clear-energy", "--yes"}, "clear-energy", QJsonValue(), 4, "pt", 1, 1},
        {"factory-init",
         {"factory-init", "--yes"},
         "factory-init",
         QJsonValue(),
         9,
         "wiring",
         3,
         0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::remove(JournalFile().c_str());
        auto sim = StartMeter();
        sim->WithModel([](MeterModel& m) { m.SetRegister(meter::kSystemBlock + 1, 3); });
        Args args = row.args;
        args.insert(args.end(), {"--port", sim->DevicePath()});
        const CliRun run = Meterctl(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<QJsonObject> lines = JournalObjects();
        const std::vector<QString> frames = HeardWrites(*sim);
        ASSERT_EQ(static_cast<int>(lines.size()), row.lines);
        ASSERT_EQ(frames.size(), lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            const QJsonObject& line = lines[i];
            EXPECT_EQ(line["type"].toString(), "write");
            EXPECT_EQ(line["program"].toString(), "meterctl");
            EXPECT_EQ(line["port"].toString().toStdString(), sim->DevicePath());
            EXPECT_EQ(line["line"].toString(), "9600,N,8,2");
            EXPECT_EQ(line["address"].toInt(), 1);
            EXPECT_EQ(line["kind"].toString(), row.kind);
            EXPECT_EQ(line["value"], row.value);
            EXPECT_EQ(line["frame"].toString(), frames[i]);
            EXPECT_EQ(line["before"].toObject()[row.field], row.before);
            const bool last = i + 1 == lines.size();
            EXPECT_EQ(line["after"].isObject(), last) << "a sequence is read after its last step";
            if (last) {
                EXPECT_EQ(line["after"].toObject()[row.field], row.after);
            }
            if (row.lines > 1) {
                EXPECT_EQ(line["sequence"].toObject()["step"].toInt(), static_cast<int>(i) + 1);
                EXPECT_EQ(line["sequence"].toObject()["steps"].toInt(), row.lines);
            } else {
                EXPECT_TRUE(line["sequence"].isNull());
            }
        }
        EXPECT_TRUE(lines.front()["confirmed"].toBool());

        // Before each frame its intent, with the same request; the write names it.
        const std::vector<QJsonObject> all = JournalObjects({});
        ASSERT_EQ(all.size(), 2 * lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            const QJsonObject& intent = all[2 * i];
            EXPECT_EQ(intent["type"].toString(), "intent");
            EXPECT_EQ(all[2 * i + 1], lines[i]) << "each step's write before the next intent";
            EXPECT_EQ(lines[i]["intent"].toString(), intent["id"].toString());
            for (const char* key : {"program", "port", "line", "address", "kind", "value",
                                    "sequence", "frame", "before"}) {
                EXPECT_EQ(intent[key], lines[i][key]) << key;
            }
        }
    }
}

TEST_F(CliJournal, AnUnconfirmedWriteSaysWhy) {
    auto sim = StartMeter();
    sim->SetFaultAtWrite(SimFault::BadCrc, 1);
    const CliRun run = Meterctl({"set", "address", "9", "--port", sim->DevicePath()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<QJsonObject> lines = JournalObjects();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0]["confirmed"].toBool(true));
    EXPECT_EQ(lines[0]["reason"].toString(), "bad_crc");
    EXPECT_EQ(lines[0]["after"].toObject()["address"].toInt(), 9);
}

// The journal cannot be made; the meter takes the writes all the same and the failure is
// said once for the four writes of clear-energy.
TEST_F(CliJournal, AJournalThatCannotBeWrittenIsSaidOnce) {
    const std::string base = JournalHome() + "-unwritable";
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    const std::string file = base + "/a-file";
    std::ofstream(file) << "in the way";
    const std::string readOnly = base + "/read-only";
    std::filesystem::create_directories(readOnly);
    struct Row {
        const char* name;
        std::string dataHome;
        const char* cause;
    };
    std::vector<Row> rows = {{"a file where the folder should be", file, "Not a directory"}};
    if (ReadOnly(readOnly, true)) {
        rows.push_back({"a read-only folder", readOnly,
                        geteuid() == 0 ? "Operation not permitted" : "Permission denied"});
    } else {
        // A file system without the flag (tmpfs) or no right to set it: the other row stands.
        std::printf("note: %s cannot be made read-only here; that row is left out\n",
                    readOnly.c_str());
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto sim = StartMeter();
        setenv("XDG_DATA_HOME", row.dataHome.c_str(), 1);
        const CliRun run = Meterctl({"clear-energy", "--yes", "--port", sim->DevicePath()});
        setenv("XDG_DATA_HOME", JournalHome().c_str(), 1);
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string said = "meterctl: the journal " + row.dataHome +
                                 "/metermonitor/journal.jsonl cannot be written (" + row.cause +
                                 "); the writes to the meter go ahead without a record (make its "
                                 "folder writable, or set "
                                 "XDG_DATA_HOME to a folder that is)\n";
        const std::size_t at = run.err.find(said);
        EXPECT_NE(at, std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(said, at + 1), std::string::npos) << "said once";
        EXPECT_EQ(HeardWrites(*sim).size(), 4u);
        sim->WithModel([](MeterModel& m) { EXPECT_LT(m.Energy(0), 10u); });
    }
    ReadOnly(readOnly, false);
    std::filesystem::remove_all(base);
}

TEST_F(CliJournal, TheJournalCommandPrintsIt) {
    auto sim = StartMeter();
    for (const char* pt : {"100", "200"}) {
        ASSERT_EQ(Meterctl({"set", "pt", pt, "--port", sim->DevicePath()}).status, 0);
    }
    const CliRun table = Meterctl({"journal"});
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out.rfind("time  ", 0), 0u) << table.out;
    EXPECT_NE(table.out.find("  meterctl  " + sim->DevicePath() +
                             "  9600,N,8,2        1  pt 100  confirmed  pt 1 -> 100  "),
              std::string::npos)
        << table.out;
    EXPECT_NE(table.out.find("pt 100 -> 200"), std::string::npos) << table.out;

    const CliRun json = Meterctl({"journal", "--format", "json"});
    const QJsonArray all = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).array();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[1].toObject()["value"].toInt(), 200);
    const QJsonArray stored = QJsonArray({JournalObjects()[0], JournalObjects()[1]});
    EXPECT_EQ(all, stored) << "the lines as stored, but for the intents their writes end";

    const CliRun csv = Meterctl({"journal", "--format", "csv"});
    EXPECT_EQ(csv.out.rfind("type,id,follows,time,program,port,line,address,kind,value,", 0), 0u)
        << csv.out;
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 3);

    const struct {
        const char* since;
        int lines;
    } rows[] = {{"2000-01-01", 2}, {"2999-01-01T00:00:00+08:00", 0}};
    for (const auto& row : rows) {
        const CliRun since = Meterctl({"journal", "--since", row.since, "--format", "json"});
        EXPECT_EQ(since.status, 0);
        EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(since.out)).array().size(),
                  row.lines)
            << row.since;
    }
    // The window's writes, whose settings after come later in a line of their own from a
    // poll: each joins its write's row. A second line whose write is not listed keeps its own.
    std::string polled;
    std::string unpolled;
    std::string waiting;
    {
        Journal window(JournalFile(), "metermonitor");
        const auto now = std::chrono::system_clock::now();
        const auto write = [&](const char* kind, const char* value, std::uint16_t pt) {
            JournalWrite line;
            line.time = now;
            line.port = "/dev/ttyUSB0";
            line.line = "9600,N,8,2";
            line.address = 1;
            line.kind = kind;
            line.value = {value, true};
            line.frame = {0x01, 0x06, 0x00, 0x22, 0x00, 0x01, 0xE8, 0x00};
            line.confirmed = true;
            meter::SettingsBlock before;
            before.address = 1;
            before.pt = pt;
            line.before = before;
            return window.Append(line).id;
        };
        polled = write("pt", "300", 200);
        unpolled = write("pt", "400", 300);
        waiting = write("ct", "5", 300);
        meter::SettingsBlock after;
        after.address = 1;
        after.pt = 300;
        ASSERT_EQ(window.AppendFollowUp(polled, {now, after}).error, 0);
        ASSERT_EQ(window.AppendFollowUp(unpolled, {now, {}}).error, 0);
        ASSERT_EQ(window.AppendFollowUp("gone-1", {now, {}}).error, 0);
    }
    std::ofstream(JournalFile(), std::ios::app) << "not a journal line\n";
    const CliRun followed = Meterctl({"journal"});
    const struct {
        std::string row;
        std::string id;
    } joined[] = {
        {" +pt 300 +confirmed +pt 200 -> 300 +", polled},
        {" +pt 400 +confirmed +not confirmed by a poll +", unpolled},
        {" +ct 5 +confirmed +not polled yet +", waiting},
    };
    for (const auto& row : joined) {
        EXPECT_TRUE(std::regex_search(
            followed.out,
            std::regex("  metermonitor  /dev/ttyUSB0  9600,N,8,2 +1" + row.row + row.id + "\n")))
            << row.row << "\n"
            << followed.out;
        EXPECT_EQ(followed.out.find("after " + row.id), std::string::npos) << followed.out;
    }
    EXPECT_TRUE(std::regex_search(
        followed.out, std::regex("  metermonitor +after gone-1  not confirmed by a poll")))
        << followed.out;
    EXPECT_NE(
        followed.err.find("1 line of " + JournalFile() + " is not a journal line and is left out"),
        std::string::npos)
        << followed.err;

    const CliRun later = Meterctl({"journal", "--since", "2999-01-01"});
    EXPECT_EQ(later.out, "");
    EXPECT_NE(later.err.find("no writes in the journal since the time given"), std::string::npos);
    const CliRun bad = Meterctl({"journal", "--since", "yesterday"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--since takes an ISO 8601 date or time"), std::string::npos);
}

}  // namespace
