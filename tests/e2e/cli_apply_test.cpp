// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl apply against the simulated meter: a job the meter already holds, a full job in
// its order with a proof before each next write, a setting that does not take (refused,
// confirmed and forgotten, or not heard while the meter moves), a job that is not one, and
// --save read back by apply.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "link/ModbusFrames.h"
#include "meter/MeterMap.h"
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

std::string TempPath(const std::string& name) {
    return testing::TempDir() + "meterctl-apply-" + std::to_string(getpid()) + "-" + name;
}

std::string WriteJob(const std::string& name, const std::string& text) {
    const std::string path = TempPath(name);
    std::ofstream(path) << text;
    return path;
}

QJsonObject Json(const std::string& line) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
}

// The journal's write lines (each frame's intent line before it is left out).
std::vector<std::string> JournalLines() {
    std::vector<std::string> lines;
    std::ifstream in(JournalFile());
    for (std::string line; std::getline(in, line);) {
        if (Json(line)["type"].toString() == "write") {
            lines.push_back(line);
        }
    }
    return lines;
}

// What the meter heard, one entry per request: function, address, register.
using Request = std::tuple<int, int, int>;
std::vector<Request> Requests(MeterSimulator& sim) {
    std::vector<Request> requests;
    for (const auto& frame : sim.Heard()) {
        requests.emplace_back(frame[1], frame[0], frame[2] << 8 | frame[3]);
    }
    return requests;
}

int Writes(MeterSimulator& sim) {
    int writes = 0;
    for (const auto& [function, address, reg] : Requests(sim)) {
        writes += function != kFnReadHolding ? 1 : 0;
    }
    return writes;
}

class CliApply : public ::testing::Test {
protected:
    void SetUp() override { std::remove(JournalFile().c_str()); }
};

TEST_F(CliApply, NothingToDo) {
    auto sim = StartMeter({4, 9600, 2});
    sim->WithModel([](MeterModel& m) { m.SetRegister(meter::kSystemBlock + meter::kSysPt, 100); });
    const std::string job =
        WriteJob("held.json", R"({"pt": 100, "address": 4, "parity": "even", "wiring": 0})");
    const CliRun run =
        Meterctl({"apply", job, "--port", sim->DevicePath(), "--address", "4", "--parity", "even"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "nothing to do: meter 4 at " + sim->DevicePath() +
                           ", 9600,E,8,1 already holds the job\n");
    EXPECT_EQ(Writes(*sim), 0);
    EXPECT_TRUE(JournalLines().empty());
}

// Only what differs, in the order PT, CT, wiring, address, parity, baud; each write is
// followed by a settings read where the meter should then answer.
TEST_F(CliApply, AFullJobInItsOrder) {
    auto sim = StartMeter();
    sim->WithModel([](MeterModel& m) { m.SetRegister(meter::kSystemBlock + meter::kSysCt, 50); });
    const std::string job = WriteJob("full.json", R"({"baud": 19200, "parity": "even", "address": 7,
                                  "wiring": "1p3w", "ct": 50, "pt": 100})");
    const CliRun run = Meterctl({"apply", job, "--port", sim->DevicePath()});
    ASSERT_EQ(run.status, 0) << run.err;
    const int settings = meter::kSystemBlock;
    const std::vector<Request> expected = {
        {3, 1, settings}, {16, 1, reg::kPt},     {3, 1, settings}, {6, 1, reg::kWiring},
        {3, 1, settings}, {6, 1, reg::kAddress}, {3, 7, settings}, {6, 7, reg::kParity},
        {3, 7, settings}, {6, 7, reg::kBaud},    {3, 7, settings},
    };
    EXPECT_EQ(Requests(*sim), expected);
    const MeterIdentity now = sim->Identity();
    EXPECT_EQ(now.address, 7);
    EXPECT_EQ(now.baud, 19200);
    EXPECT_EQ(now.parity, 2);
    sim->WithModel([](MeterModel& m) {
        EXPECT_EQ(m.Pt(), 100);
        EXPECT_EQ(m.Ct(), 50);
        EXPECT_EQ(m.Wiring(), 4);
    });
    EXPECT_NE(run.out.find("address         1 -> 7  proved at address 7, 9600,N,8,2\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("meter 7 at " + sim->DevicePath() + ", 19200,E,8,1 now holds\n"),
              std::string::npos)
        << run.out;

    // One journal line per write, each with the settings read before and after it.
    const std::vector<std::string> lines = JournalLines();
    ASSERT_EQ(lines.size(), 5u);
    const char* kinds[] = {"pt", "wiring", "address", "parity", "baud"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(kinds[i]);
        const QJsonObject line = Json(lines[i]);
        EXPECT_EQ(line["kind"].toString(), kinds[i]);
        EXPECT_TRUE(line["confirmed"].toBool());
        EXPECT_TRUE(line["before"].isObject());
        EXPECT_TRUE(line["after"].isObject());
        if (i > 0) {
            EXPECT_EQ(line["before"], Json(lines[i - 1])["after"]) << "proved, then written";
        }
    }
    EXPECT_EQ(Json(lines[3])["line"].toString(), "9600,N,8,2");
    EXPECT_EQ(Json(lines[3])["address"].toInt(), 7);
    EXPECT_EQ(Json(lines[3])["value"].toString(), "even");
    EXPECT_EQ(Json(lines[4])["line"].toString(), "9600,E,8,1");
    EXPECT_EQ(Json(lines[4])["after"].toObject()["baud"].toInt(), 19200);
}

TEST_F(CliApply, ASettingThatDoesNotTakeStopsTheJob) {
    // A fault of the line at the write (with the count of replies it lasts), or of the
    // meter's registers: a write it refuses or confirms and forgets.
    const struct {
        const char* name;
        SimFault fault;
        int replies;
        WriteFaults writeFaults;
        std::uint16_t reg;
        const char* job;
        const char* err;
        const char* stopped;
        const char* rest;  // where the meter answers when the job stops
        int journalLines;
        MeterIdentity after;
        unsigned pt;
        unsigned ct;
        bool readAfter;  // the settings read after the failed write was answered
    } rows[] = {
        {"the CT refused",
         SimFault::Exception,
         1,
         {},
         reg::kCt,
         R"({"pt": 100, "ct": 50, "wiring": 2})",
         "the CT did not take: the meter refused the CT: exception 4 (server device failure)",
         "apply stopped; written and proved: PT; not written: wiring",
         "1 --baud 9600 --parity none",
         2,
         {1, 9600, 0},
         100,
         1,
         true},
        {"the CT refused, and every request after it",
         SimFault::Exception,
         -1,
         {},
         reg::kCt,
         R"({"pt": 100, "ct": 50, "wiring": 2})",
         "the CT did not take: the meter refused the CT: exception 4 (server device failure)",
         "apply stopped; written and proved: PT; not written: wiring",
         "1 --baud 9600 --parity none",
         2,
         {1, 9600, 0},
         100,
         1,
         false},
        {"the PT refused by the meter",
         SimFault::None,
         0,
         {{reg::kPt}, {}},
         0,
         R"({"pt": 100, "ct": 50})",
         "the PT did not take: the meter refused the PT: exception 4 (server device failure)",
         "apply stopped before anything was written and proved; not written: CT",
         "1 --baud 9600 --parity none",
         1,
         {1, 9600, 0},
         1,
         1,
         true},
        {"the CT confirmed and forgotten",
         SimFault::None,
         0,
         {{}, {reg::kCt}},
         0,
         R"({"pt": 100, "ct": 50})",
         "the CT did not take: the meter confirmed the CT but does not hold it (it holds 1)",
         "apply stopped; written and proved: PT; no setting of the job was left to write",
         "1 --baud 9600 --parity none",
         2,
         {1, 9600, 0},
         100,
         1,
         true},
        {"the address confirmed and forgotten",
         SimFault::None,
         0,
         {{}, {reg::kAddress}},
         0,
         R"({"address": 7})",
         "the address did not take: the meter confirmed the address but does not hold it: it "
         "still answers at the old address 1, 9600,N,8,2",
         "apply stopped before anything was written and proved; no setting of the job was left "
         "to write",
         "1 --baud 9600 --parity none",
         1,
         {1, 9600, 0},
         1,
         1,
         true},
        {"the parity unheard",
         SimFault::Silence,
         1,
         {},
         reg::kParity,
         R"({"address": 7, "parity": "even", "baud": 19200})",
         "the parity did not take: the meter still answers at the old line settings 9600,N,8,2 "
         "(address 7): the change was not taken",
         "apply stopped; written and proved: address; not written: baud rate",
         "7 --baud 9600 --parity none",
         2,
         {7, 9600, 0},
         1,
         1,
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::remove(JournalFile().c_str());
        auto sim = StartMeter();
        if (row.fault != SimFault::None) {
            sim->SetFaultAtWrite(row.fault, row.replies, row.reg);
        }
        sim->WithModel([&](MeterModel& m) { m.SetWriteFaults(row.writeFaults); });
        const std::string job = WriteJob("fails.json", row.job);
        const CliRun run =
            Meterctl({"apply", job, "--port", sim->DevicePath(), "--timeout", "200"});
        EXPECT_EQ(run.status, 5) << run.err;
        EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(row.stopped), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("once the cause is fixed, meterctl apply " + job + " --address " +
                               row.rest + " writes the rest (the meter answers there now)"),
                  std::string::npos)
            << run.err;
        const MeterIdentity now = sim->Identity();
        EXPECT_EQ(now.address, row.after.address);
        EXPECT_EQ(now.parity, row.after.parity);
        EXPECT_EQ(now.baud, row.after.baud);
        sim->WithModel([&](MeterModel& m) {
            EXPECT_EQ(m.Pt(), row.pt);
            EXPECT_EQ(m.Ct(), row.ct);
            EXPECT_EQ(m.Wiring(), 0) << "nothing after the failed setting is written";
        });
        const std::vector<std::string> lines = JournalLines();
        ASSERT_EQ(static_cast<int>(lines.size()), row.journalLines);
        const QJsonObject failed = Json(lines.back());
        // Only a forgotten write was confirmed.
        EXPECT_EQ(failed["confirmed"].toBool(), !row.writeFaults.forgotten.empty());
        EXPECT_EQ(failed["after"].isObject(), row.readAfter);
    }
}

TEST_F(CliApply, AJobThatIsNotOneTouchesNothing) {
    auto sim = StartMeter();
    const struct {
        const char* job;
        const char* err;
    } rows[] = {
        {R"({"pt": 100, "tc": 5})", "unknown key \"tc\"; a job takes pt, ct, wiring, address"},
        {R"({"ct": 64001})", "\"ct\" takes a whole number of 1..64000, not 64001"},
        {"{\"pt\": 100\n\"ct\": 5}", "line 2, column 1: expected ',' or '}'"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.job);
        const std::string job = WriteJob("bad.json", row.job);
        const CliRun run = Meterctl({"apply", job, "--port", sim->DevicePath()});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("meterctl: " + job + ": " + row.err), std::string::npos) << run.err;
    }
    const CliRun missing = Meterctl({"apply", TempPath("none.json"), "--port", "/dev/null"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot read the job "), std::string::npos) << missing.err;
    EXPECT_TRUE(sim->Heard().empty());
}

// A job saved in a shared folder where another user put symlinks at its name and at the old
// fixed temporary name: the job replaces the link at its name, and no link's target is
// written.
TEST_F(CliApply, SaveNeverWritesThroughASymlink) {
    auto sim = StartMeter();
    const std::string target = TempPath("passwd");
    std::ofstream(target) << "root:x:0:0\n";
    const std::string job = TempPath("shared.json");
    for (const std::string& link : {job, job + ".tmp"}) {
        unlink(link.c_str());
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    }
    const CliRun run = Meterctl({"apply", "--save", job, "--port", sim->DevicePath()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FileText(target), "root:x:0:0\n");
    struct stat st {};
    ASSERT_EQ(lstat(job.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(Json(FileText(job))["pt"].toInt(), 1);
    for (const std::string& path : {job, job + ".tmp", target}) {
        unlink(path.c_str());
    }
}

// A meter's settings saved as a job set another meter to the same, which then has nothing
// to do.
TEST_F(CliApply, SaveRoundTrip) {
    auto first = StartMeter({4, 19200, 2});
    first->WithModel([](MeterModel& m) {
        m.SetRegister(meter::kSystemBlock + meter::kSysPt, 100);
        m.SetRegister(meter::kSystemBlock + meter::kSysCt, 5);
        m.SetRegister(meter::kSystemBlock + meter::kSysWiring, 3);
    });
    const std::string job = TempPath("saved.json");
    const Args at = {"--address", "4", "--baud", "19200", "--parity", "even"};
    Args save = {"apply", "--save", job, "--port", first->DevicePath()};
    save.insert(save.end(), at.begin(), at.end());
    const CliRun saved = Meterctl(save);
    ASSERT_EQ(saved.status, 0) << saved.err;
    const QJsonObject o =
        QJsonDocument::fromJson(QByteArray::fromStdString(FileText(job))).object();
    EXPECT_EQ(o, QJsonObject({{"pt", 100},
                              {"ct", 5},
                              {"wiring", "3p3w-balanced"},
                              {"address", 4},
                              {"baud", 19200},
                              {"parity", "even"}}));
    EXPECT_EQ(Writes(*first), 0);

    auto second = StartMeter();
    const CliRun applied = Meterctl({"apply", job, "--port", second->DevicePath()});
    ASSERT_EQ(applied.status, 0) << applied.err;
    EXPECT_EQ(second->Identity().address, 4);
    EXPECT_EQ(second->Identity().baud, 19200);
    EXPECT_EQ(second->Identity().parity, 2);
    Args again = {"apply", job, "--port", second->DevicePath()};
    again.insert(again.end(), at.begin(), at.end());
    const CliRun nothing = Meterctl(again);
    EXPECT_EQ(nothing.status, 0) << nothing.err;
    EXPECT_EQ(nothing.out.rfind("nothing to do: ", 0), 0u) << nothing.out;
}

}  // namespace
