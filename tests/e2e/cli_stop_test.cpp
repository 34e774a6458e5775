// SPDX-License-Identifier: GPL-3.0-or-later
// A write command signalled while its write frame is on the wire (the meter answers after a
// long turnaround): the write ends with its read-back and its journal line, then the command
// stops, so every write the meter heard has its line. A second signal ends it at once, and a
// kill leaves the frame's intent: sent, result unknown.

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "format/Hex.h"
#include "link/ModbusFrames.h"
#include "meter/MeterMap.h"
#include "sim/MeterSimulator.h"
#include "tests/support/CliRun.h"

namespace {

using Args = std::vector<std::string>;

// Long enough for the signal to land between the write frame and its reply on a loaded
// machine; within meterctl's timeout.
constexpr int kTurnaroundMs = 500;

std::vector<QJsonObject> JournalObjects() {
    std::vector<QJsonObject> lines;
    std::ifstream in(JournalFile());
    for (std::string line; std::getline(in, line);) {
        lines.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
    }
    return lines;
}

std::vector<QJsonObject> OfType(const std::vector<QJsonObject>& lines, const char* type) {
    std::vector<QJsonObject> of;
    for (const QJsonObject& line : lines) {
        if (line["type"].toString() == type) {
            of.push_back(line);
        }
    }
    return of;
}

std::vector<std::string> HeardWrites(MeterSimulator& sim) {
    std::vector<std::string> frames;
    for (const auto& frame : sim.Heard()) {
        if (frame[1] == kFnWriteSingle || frame[1] == kFnWriteMultiple) {
            frames.push_back(format::HexBytes(frame));
        }
    }
    return frames;
}

// Whether a signal waits to be delivered to the process.
bool Pending(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if ((line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) &&
            std::stoull(line.substr(7), nullptr, 16) != 0) {
            return true;
        }
    }
    return false;
}

std::string Job(const std::string& text) {
    const std::string path =
        testing::TempDir() + "meterctl-stop-" + std::to_string(getpid()) + "-job.json";
    std::ofstream(path) << text;
    return path;
}

class CliStop : public ::testing::Test {
protected:
    void SetUp() override {
        std::remove(JournalFile().c_str());
        m_sim = std::make_unique<MeterSimulator>();
        std::string error;
        ASSERT_TRUE(m_sim->Start(&error)) << error;
        m_sim->SetTurnaroundMs(kTurnaroundMs);
    }

    // meterctl with `args` at the simulated meter, `stops` sent once its first write frame
    // has reached the meter.
    CliRun SignalledAtTheWrite(Args args, const std::vector<int>& stops) {
        args.insert(args.end(), {"--port", m_sim->DevicePath()});
        CliProcess process(args);
        EXPECT_TRUE(WaitFor([&] { return !HeardWrites(*m_sim).empty(); }, 60));
        for (const int signal : stops) {
            // Two of a kind pending at once are one: each waits for the one before it.
            EXPECT_TRUE(WaitFor([&] { return !Pending(process.Pid()); }));
            process.Signal(signal);
        }
        return process.Finish();
    }

    std::unique_ptr<MeterSimulator> m_sim;
};

// Each write the meter heard has its line, in order, ending the intent before it; no intent
// is left without one.
void ExpectEveryWriteJournaled(MeterSimulator& sim) {
    const std::vector<QJsonObject> lines = JournalObjects();
    const std::vector<QJsonObject> writes = OfType(lines, "write");
    const std::vector<QJsonObject> intents = OfType(lines, "intent");
    const std::vector<std::string> heard = HeardWrites(sim);
    ASSERT_EQ(writes.size(), heard.size());
    ASSERT_EQ(intents.size(), heard.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(writes[i]["frame"].toString().toStdString(), heard[i]);
        EXPECT_EQ(writes[i]["intent"], intents[i]["id"]);
        EXPECT_TRUE(writes[i]["confirmed"].toBool());
    }
}

TEST_F(CliStop, TheWriteInFlightEndsWithItsReadBackAndLine) {
    const std::string job = Job(R"({"pt": 100, "ct": 50, "wiring": 2})");
    const struct {
        const char* name;
        Args args;
        bool stops;  // work was left undone: the status tells the signal
        const char* said;
        int writes;
        unsigned pt;
        unsigned ct;
    } commands[] = {
        {"set", {"set", "pt", "100"}, false, "", 1, 100, 1},
        {"apply",
         {"apply", job},
         true,
         "apply stopped by %s; written and proved: PT; not written: CT, wiring",
         1,
         100,
         1},
        // The guard opened, then closed again: the totals not touched.
        {"clear-energy",
         {"clear-energy", "--yes"},
         true,
         "clear-energy stopped by %s after step 1 of 4 (register 0x",
         2,
         1,
         1},
        // The meter given its address and proved: the run ends there, as when asked while
        // waiting for the next meter.
        {"assign", {"assign", "--first-address", "11"}, false, "", 1, 1, 1},
        // The address written and proved, the job's PT not sent.
        {"assign with a job",
         {"assign", "--first-address", "11", "--job", job},
         true,
         "assign stopped by %s during meter 1 of this run (address 1, 9600,N,8,2, to be 11); "
         "written and proved: address 1 -> 11",
         1,
         1,
         1},
        // Its first step written; the settings read for its line.
        {"factory-init",
         {"factory-init", "--yes"},
         true,
         "factory-init stopped by %s after step 1 of 9 (register 0x",
         1,
         1,
         1},
    };
    for (const int signal : {SIGINT, SIGTERM}) {
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(command.name) + " " + strsignal(signal));
            SetUp();
            m_sim->WithModel([](MeterModel& m) { m.SetEnergy(0, 123456); });
            const CliRun run = SignalledAtTheWrite(command.args, {signal});
            EXPECT_EQ(run.status, command.stops ? 128 + signal : 0) << run.err;
            if (command.stops) {
                char said[160];
                std::snprintf(said, sizeof said, command.said,
                              signal == SIGINT ? "SIGINT" : "SIGTERM");
                EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
            }
            EXPECT_EQ(HeardWrites(*m_sim).size(), static_cast<std::size_t>(command.writes));
            m_sim->WithModel([&](MeterModel& m) {
                EXPECT_EQ(m.Pt(), command.pt);
                EXPECT_EQ(m.Ct(), command.ct);
                EXPECT_GE(m.Energy(0), 123456u);
            });
            ExpectEveryWriteJournaled(*m_sim);
            const std::vector<QJsonObject> writes = OfType(JournalObjects(), "write");
            ASSERT_FALSE(writes.empty());
            EXPECT_TRUE(writes.back()["after"].isObject()) << "read back before stopping";
        }
    }
}

TEST_F(CliStop, ASecondSignalEndsAtOnceAndTheIntentStays) {
    const CliRun run = SignalledAtTheWrite({"set", "pt", "100"}, {SIGINT, SIGINT});
    EXPECT_EQ(run.status, 130) << run.err;
    const std::vector<QJsonObject> lines = JournalObjects();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["type"].toString(), "intent");
    EXPECT_EQ(lines[0]["frame"].toString().toStdString(), HeardWrites(*m_sim).at(0));
}

// Killed with the frame on the wire: the meter takes the PT, and the journal, read by
// meterctl journal, says the frame went out and nobody saw how it ended.
TEST_F(CliStop, AKillLeavesSentResultUnknown) {
    const CliRun run = SignalledAtTheWrite({"set", "pt", "100"}, {SIGKILL});
    EXPECT_EQ(run.status, -1);
    EXPECT_TRUE(WaitFor([&] {
        std::uint16_t pt = 0;
        m_sim->WithModel([&](MeterModel& m) { pt = m.Pt(); });
        return pt == 100;
    }));
    const std::vector<QJsonObject> lines = JournalObjects();
    ASSERT_EQ(lines.size(), 1u);
    const QJsonObject& intent = lines[0];
    EXPECT_EQ(intent["type"].toString(), "intent");
    EXPECT_EQ(intent["kind"].toString(), "pt");
    EXPECT_EQ(intent["value"].toInt(), 100);
    EXPECT_EQ(intent["before"].toObject()["pt"].toInt(), 1);

    const CliRun table = Meterctl({"journal"});
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("  pt 100  sent, result unknown  not known (meterctl read shows the "
                             "settings)  " +
                             intent["id"].toString().toStdString()),
              std::string::npos)
        << table.out;
    EXPECT_EQ(table.err, "") << "an intent is a journal line";
    const CliRun json = Meterctl({"journal", "--format", "json"});
    const QJsonArray all = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).array();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].toObject(), intent);
    const CliRun csv = Meterctl({"journal", "--format", "csv"});
    EXPECT_NE(csv.out.find("\nintent," + intent["id"].toString().toStdString() + ","),
              std::string::npos)
        << csv.out;

    // The next write ends its own intent; the old one stays unknown.
    m_sim->SetTurnaroundMs(5);
    const CliRun again = Meterctl({"set", "pt", "200", "--port", m_sim->DevicePath()});
    ASSERT_EQ(again.status, 0) << again.err;
    const CliRun after = Meterctl({"journal"});
    EXPECT_NE(after.out.find("sent, result unknown"), std::string::npos) << after.out;
    EXPECT_TRUE(std::regex_search(after.out, std::regex("pt 200 +confirmed +pt 100 -> 200")))
        << after.out;
}

}  // namespace
