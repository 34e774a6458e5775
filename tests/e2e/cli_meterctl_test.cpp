// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl against the simulated meter on a pseudo-terminal: each command's main path and
// its errors, writes that move the meter, the scan of a line with two meters, and watch.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "link/ModbusFrames.h"
#include "meter/MeterMap.h"
#include "sim/MeterSimulator.h"
#include "tests/support/CliRun.h"
#include "tests/support/CsvFields.h"

namespace {

using Args = std::vector<std::string>;

std::unique_ptr<MeterSimulator> StartMeters(const std::vector<MeterIdentity>& meters,
                                            SimFault fault = SimFault::None, int count = -1) {
    auto sim = std::make_unique<MeterSimulator>(meters);
    std::string error;
    EXPECT_TRUE(sim->Start(&error)) << error;
    sim->SetFault(fault, count);
    return sim;
}

Args On(const MeterSimulator& sim, Args args) {
    args.push_back("--port");
    args.push_back(sim.DevicePath());
    return args;
}

std::string Joined(const Args& args) {
    std::string text;
    for (const std::string& arg : args) {
        text += arg + " ";
    }
    return text;
}

// Writes (function 6 or 16) the meter heard.
int WritesHeard(MeterSimulator& sim) {
    const auto heard = sim.Heard();
    return static_cast<int>(std::count_if(heard.begin(), heard.end(), [](const auto& frame) {
        return frame[1] == kFnWriteSingle || frame[1] == kFnWriteMultiple;
    }));
}

std::string TempPath(const std::string& name) {
    return testing::TempDir() + "meterctl-" + std::to_string(getpid()) + "-" + name;
}

TEST(CliCommands, MainPathsAndErrors) {
    const struct {
        const char* name;
        Args args;
        int status;
        const char* out;  // a part of stdout
        const char* err;  // a part of stderr
        std::function<void(MeterModel&)> check;
    } rows[] = {
        {"read", {"read"}, 0, "\n  voltage_a ", "", {}},
        {"read csv", {"read", "--format", "csv"}, 0, "address,wiring,wiring_name,pt,", "", {}},
        {"read at an address nobody has",
         {"read", "--address", "9", "--timeout", "100"},
         1,
         "",
         "no valid reply from meter 9 at ",
         {}},
        {"read at another baud rate",
         {"read", "--baud", "19200", "--timeout", "100", "--retries", "0"},
         1,
         "",
         "19200,N,8,2 to the settings read: no reply; meterctl diagnose tells why",
         {}},
        {"regs",
         {"regs", "0x0300", "2", "--format", "csv"},
         0,
         "register,register_hex,value,value_hex\n768,0x0300,1,0x0001\n769,0x0301,0,0x0000\n",
         "",
         {}},
        {"regs the meter refuses",
         {"regs", "0x1000", "2"},
         1,
         "",
         "refused the read of 2 registers from 0x1000: exception 2 (illegal data address)",
         {}},
        {"set pt",
         {"set", "pt", "100"},
         0,
         "  PT                100\n",
         "",
         [](MeterModel& m) { EXPECT_EQ(m.Pt(), 100); }},
        {"set ct",
         {"set", "ct", "64000"},
         0,
         "  CT                64000\n",
         "",
         [](MeterModel& m) { EXPECT_EQ(m.Ct(), 64000); }},
        {"set wiring by name",
         {"set", "wiring", "1p3w"},
         0,
         "  wiring            4 (1p3w)\n",
         "",
         [](MeterModel& m) { EXPECT_EQ(m.Wiring(), 4); }},
        {"set an address the meter refuses",
         {"set", "address", "0"},
         1,
         "",
         "the meter refused the address: exception 3 (illegal data value)",
         [](MeterModel& m) { EXPECT_EQ(m.Identity().address, 1); }},
        {"set a bad ratio",
         {"set", "ct", "0"},
         2,
         "",
         "ct takes a ratio of 1..64000",
         [](MeterModel& m) { EXPECT_EQ(m.Ct(), 1); }},
        {"accuracy",
         {"accuracy", "0.2"},
         0,
         "  accuracy class    0.2\n",
         "",
         [](MeterModel& m) { EXPECT_EQ(m.Accuracy(), 1); }},
        {"clear-energy",
         {"clear-energy", "--yes"},
         0,
         "  active_energy_forward    ",
         "",
         [](MeterModel& m) {
             for (int e = 0; e < 4; ++e) {
                 EXPECT_LT(m.Energy(e), 10u) << e;
             }
         }},
        {"clear-energy off a terminal without --yes",
         {"clear-energy"},
         2,
         "",
         "Not on a terminal: give --yes to go ahead.",
         [](MeterModel& m) { EXPECT_GT(m.Energy(0), 1000u); }},
        {"a missing device",
         {"read", "--port", "/dev/no-such-meter-port"},
         3,
         "",
         "cannot open /dev/no-such-meter-port: no such device",
         {}},
        {"not a serial device",
         {"read", "--port", "/dev/null"},
         3,
         "",
         "/dev/null is not a serial device",
         {}},
        {"bad usage", {"read", "--bogus"}, 2, "", "meterctl: unknown option --bogus", {}},
        {"help", {"--help"}, 0, "usage: meterctl COMMAND", "", {}},
        {"help of a command",
         {"help", "regs"},
         0,
         "mbpoll -r 1 reads what meterctl regs 0 1",
         "",
         {}},
        {"a command's --help", {"set", "--help"}, 0, "\nExamples:\n  meterctl set ct 40", "", {}},
        {"help of no command", {"help", "bogus"}, 2, "", "meterctl: unknown command 'bogus'", {}},
        {"set a negative ratio", {"set", "ct", "-1"}, 2, "", "ct takes a ratio of 1..64000", {}},
        {"version", {"--version"}, 0, "meterctl 2.", "", {}},
        {"ports", {"ports", "--format", "json"}, 0, "[", "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto sim = StartMeters({MeterIdentity{}});
        // Options given later win, so a row's own --port replaces the simulator's.
        Args args{"--port", sim->DevicePath()};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const CliRun run = Meterctl(args);
        EXPECT_EQ(run.status, row.status) << run.err;
        EXPECT_NE(run.out.find(row.out), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
        if (row.check) {
            sim->WithModel(row.check);
        }
    }
}

// A meter of another make holds 0 where this one keeps its baud and parity codes: read says
// the block names another line than the one the meter answered on.
TEST(CliRead, SaysWhenTheSettingsBlockNamesAnotherLine) {
    const struct {
        const char* name;
        bool held;  // the block's line registers hold 0 whatever the line
        const char* table;
        const char* err;
        bool agree;
    } rows[] = {
        {"the meter's own block", false, "  baud              9600\n  parity            even\n", "",
         true},
        {"zeros there", true,
         "  baud              1200 (but the meter answered at 9600)\n"
         "  parity            none (but the meter answered with even)\n",
         "meterctl: the settings block gives baud 1200 and parity none, but the meter answered at "
         "9600,E,8,1",
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto sim = StartMeters({{1, 9600, 2}});
        if (row.held) {
            sim->WithModel([](MeterModel& m) { m.HoldLineRegisters(0, 0); });
        }
        const CliRun table = Meterctl(On(*sim, {"read", "--parity", "even"}));
        EXPECT_EQ(table.status, 0) << table.err;
        EXPECT_NE(table.out.find(row.table), std::string::npos) << table.out;
        EXPECT_NE(table.err.find(row.err), std::string::npos) << table.err;
        EXPECT_EQ(table.err.empty(), row.agree) << table.err;
        const CliRun json = Meterctl(On(*sim, {"read", "--parity", "even", "--format", "json"}));
        EXPECT_NE(json.out.find(std::string(R"("line": {"baud": 9600, "parity": "even", )") +
                                R"("settings_agree": )" + (row.agree ? "true" : "false") + "}"),
                  std::string::npos)
            << json.out;
    }
}

TEST(CliSet, AddressBaudAndParityFollowTheMeter) {
    const struct {
        Args args;
        MeterIdentity after;
        const char* shown;
    } rows[] = {
        {{"set", "address", "9"}, {9, 9600, 0}, "meter 9 at "},
        {{"set", "baud", "19200"}, {1, 19200, 0}, "19200,N,8,2 now holds\n"},
        {{"set", "parity", "even"}, {1, 9600, 2}, "9600,E,8,1 now holds\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(Joined(row.args));
        auto sim = StartMeters({MeterIdentity{}});
        const CliRun run = Meterctl(On(*sim, row.args));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(row.shown), std::string::npos) << run.out;
        const MeterIdentity now = sim->Identity();
        EXPECT_EQ(now.address, row.after.address);
        EXPECT_EQ(now.baud, row.after.baud);
        EXPECT_EQ(now.parity, row.after.parity);
        EXPECT_EQ(WritesHeard(*sim), 1);
    }
}

TEST(CliSet, AnUnconfirmedMoveFindsWhereTheMeterAnswers) {
    const struct {
        const char* name;
        Args args;
        SimFault fault;
        int count;
        int status;
        const char* err;
        MeterIdentity after;
    } rows[] = {
        {"taken, confirmation lost",
         {"set", "address", "9"},
         SimFault::BadCrc,
         1,
         0,
         "answers at the new address 9, 9600,N,8,2: it took the change, only its confirmation "
         "was lost",
         {9, 9600, 0}},
        {"not taken",
         {"set", "address", "9"},
         SimFault::Silence,
         1,
         1,
         "still answers at the old address 1, 9600,N,8,2: the change was not taken",
         {1, 9600, 0}},
        {"nowhere",
         {"set", "address", "9"},
         SimFault::Silence,
         -1,
         1,
         "answers neither at the new address 9, 9600,N,8,2 nor at the old address 1, 9600,N,8,2",
         {1, 9600, 0}},
        {"baud taken, confirmation lost",
         {"set", "baud", "4800"},
         SimFault::BadCrc,
         1,
         0,
         "answers at the new line settings 4800,N,8,2 (address 1): it took the change",
         {1, 4800, 0}},
        {"parity not taken",
         {"set", "parity", "even"},
         SimFault::Silence,
         1,
         1,
         "still answers at the old line settings 9600,N,8,2 (address 1): the change was not "
         "taken",
         {1, 9600, 0}},
        {"baud nowhere",
         {"set", "baud", "19200"},
         SimFault::Silence,
         -1,
         1,
         "answers neither at the new line settings 19200,N,8,2 (address 1) nor at the old line "
         "settings 9600,N,8,2 (address 1)",
         {1, 9600, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto sim = StartMeters({MeterIdentity{}});
        // The settings read before the write is answered.
        sim->SetFaultAtWrite(row.fault, row.count);
        Args args = On(*sim, row.args);
        args.insert(args.end(), {"--timeout", "300"});
        const CliRun run = Meterctl(args);
        EXPECT_EQ(run.status, row.status);
        EXPECT_NE(run.err.find("did not confirm"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
        EXPECT_EQ(sim->Identity().address, row.after.address);
        EXPECT_EQ(sim->Identity().baud, row.after.baud);
        EXPECT_EQ(WritesHeard(*sim), 1) << "a moving write is never sent twice";
    }
}

// The meter confirms the write but keeps what it held: exit status 5, said in the one form
// for every setting; a move is looked for where it was.
TEST(CliSet, AConfirmedWriteTheMeterDoesNotKeepExitsFive) {
    const struct {
        Args args;
        std::uint16_t reg;
        const char* err;
    } rows[] = {
        {{"set", "pt", "100"},
         reg::kPt,
         "the meter confirmed the PT but does not hold it (it holds 1)"},
        {{"set", "ct", "50"},
         reg::kCt,
         "the meter confirmed the CT but does not hold it (it holds 1)"},
        {{"set", "wiring", "3"},
         reg::kWiring,
         "the meter confirmed the wiring but does not hold it (it holds 0 (3p4w-unbalanced))"},
        {{"accuracy", "0.2"},
         reg::kAccuracy,
         "the meter confirmed the accuracy class but does not hold it (it holds 0.5)"},
        {{"set", "address", "9"},
         reg::kAddress,
         "the meter confirmed the address but does not hold it: it still answers at the old "
         "address 1, 9600,N,8,2"},
        {{"set", "baud", "19200"},
         reg::kBaud,
         "the meter confirmed the baud rate but does not hold it: it still answers at the old "
         "line settings 9600,N,8,2 (address 1)"},
        {{"set", "parity", "even"},
         reg::kParity,
         "the meter confirmed the parity but does not hold it: it still answers at the old line "
         "settings 9600,N,8,2 (address 1)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(Joined(row.args));
        auto sim = StartMeters({MeterIdentity{}});
        sim->WithModel([&](MeterModel& m) { m.SetWriteFaults({{}, {row.reg}}); });
        Args args = On(*sim, row.args);
        args.insert(args.end(), {"--timeout", "300"});
        const CliRun run = Meterctl(args);
        EXPECT_EQ(run.status, 5) << run.err;
        EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("did not confirm"), std::string::npos) << run.err;
        EXPECT_EQ(WritesHeard(*sim), 1);
        const MeterIdentity now = sim->Identity();
        EXPECT_EQ(now.address, 1);
        EXPECT_EQ(now.baud, 9600);
        EXPECT_EQ(now.parity, 0);
    }
    // A write the meter refuses is no such case.
    auto sim = StartMeters({MeterIdentity{}});
    sim->WithModel([](MeterModel& m) { m.SetWriteFaults({{reg::kPt}, {}}); });
    const CliRun refused = Meterctl(On(*sim, {"set", "pt", "100"}));
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_NE(refused.err.find("the meter refused the PT: exception 4"), std::string::npos)
        << refused.err;
}

TEST(CliScan, ListsEveryMeterThatAnswers) {
    const struct {
        const char* name;
        std::vector<MeterIdentity> meters;
        SimFault fault;
        Args args;
        int status;
        const char* out;
    } rows[] = {
        {"two meters on one line",
         {{3, 9600, 0}, {17, 9600, 0}},
         SimFault::None,
         {"scan", "--from", "1", "--to", "20"},
         0,
         "address,baud,parity,answer\n3,9600,none,reply\n17,9600,none,reply\n"},
        {"a meter that answers with an exception",
         {{4, 9600, 0}},
         SimFault::Exception,
         {"scan", "--from", "3", "--to", "5"},
         0,
         "address,baud,parity,answer\n4,9600,none,exception 4 (server device failure)\n"},
        {"through the parities",
         {{5, 9600, 2}},
         SimFault::None,
         {"scan", "--from", "4", "--to", "6", "--parities", "all"},
         0,
         "address,baud,parity,answer\n5,9600,even,reply\n"},
        {"nobody",
         {{30, 9600, 0}},
         SimFault::None,
         {"scan", "--from", "1", "--to", "3"},
         1,
         "address,baud,parity,answer\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto sim = StartMeters(row.meters, row.fault);
        Args args = On(*sim, row.args);
        args.insert(args.end(), {"--format", "csv"});
        const CliRun run = Meterctl(args);
        EXPECT_EQ(run.status, row.status) << run.err;
        EXPECT_EQ(run.out, row.out);
        // Off a terminal the progress is a line per line setting.
        EXPECT_NE(run.err.find("meterctl: scanning addresses "), std::string::npos) << run.err;
    }
}

TEST(CliScan, ShowsAProgressBarOnATerminal) {
    auto sim = StartMeters({{2, 9600, 0}});
    const CliRun run = MeterctlOnTerminal(On(*sim, {"scan", "--from", "1", "--to", "3"}), "");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(
        run.out.find("\r[#############.......]  66%  9600,N,8,2  address   2  found 1  0:01 left"),
        std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("address  baud  parity  answer\r\n      2  9600  none    reply\r\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("scanning addresses"), std::string::npos);
}

TEST(CliConfirm, ClearEnergyAsksOnATerminal) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "y" : "n");
        auto sim = StartMeters({MeterIdentity{}});
        const CliRun run = MeterctlOnTerminal(On(*sim, {"clear-energy"}), yes ? "y" : "n");
        EXPECT_NE(run.out.find("Clear the four energy totals of meter 1 at "), std::string::npos)
            << run.out;
        EXPECT_EQ(run.status, yes ? 0 : 1) << run.out;
        EXPECT_EQ(WritesHeard(*sim), yes ? 4 : 0);
    }
}

TEST(CliWatch, AKillLeavesOnlyWholeRecords) {
    for (const char* format : {"csv", "jsonl"}) {
        SCOPED_TRACE(format);
        auto sim = StartMeters({MeterIdentity{}});
        const std::string file = TempPath(std::string("kill.") + format);
        unlink(file.c_str());
        CliProcess watch(
            On(*sim, {"watch", "--interval", "0", "--output", file, "--format", format}));
        ASSERT_TRUE(WaitFor([&] {
            const std::string text = FileText(file);
            return std::count(text.begin(), text.end(), '\n') >= 6;
        }));
        watch.Signal(SIGKILL);
        watch.Finish();
        const std::string text = FileText(file);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n') << "a record cut short";
        const std::vector<std::string> lines = Lines(text);
        for (const std::string& line : lines) {
            if (std::string(format) == "csv") {
                EXPECT_EQ(CsvFields(line).size(), CsvFields(lines[0]).size()) << line;
            } else {
                EXPECT_EQ(line.rfind("{\"time\": \"", 0), 0u) << line;
                EXPECT_EQ(line.substr(line.size() - 2), "}}") << line;
            }
        }
        unlink(file.c_str());
    }
}

// "12 polls, 3 failed (25.0%)" -> 12, 3.
std::pair<int, int> Summary(const std::string& err) {
    std::smatch match;
    if (!std::regex_search(err, match, std::regex(R"((\d+) polls, (\d+) failed \()"))) {
        return {-1, -1};
    }
    return {std::stoi(match[1]), std::stoi(match[2])};
}

TEST(CliWatch, CtrlCEndsWithASummaryOfTheRecords) {
    // The first poll's settings read and its retry go unanswered.
    auto sim = StartMeters({MeterIdentity{}}, SimFault::Silence, 2);
    CliProcess watch(On(*sim, {"watch", "--interval", "100", "--timeout", "200"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    watch.Signal(SIGINT);
    const CliRun run = watch.Finish();
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> records = Lines(run.out);
    const auto [polls, failed] = Summary(run.err);
    ASSERT_GT(polls, 2) << run.err;
    EXPECT_EQ(failed, 1);
    ASSERT_EQ(static_cast<int>(records.size()), polls + 1) << "the header and one per poll";
    EXPECT_EQ(records[0].rfind("time,ok,reason,reason_text,address,", 0), 0u);
    EXPECT_NE(records[1].find(",0,no_reply,settings: no reply,"), std::string::npos) << records[1];
    EXPECT_NE(records[2].find(",1,,,1,"), std::string::npos) << records[2];
    EXPECT_TRUE(std::regex_search(
        records[2], std::regex(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d,)")))
        << records[2];
}

TEST(CliWatch, APortThatGoesAwayIsRecordedAndReopened) {
    auto sim = StartMeters({MeterIdentity{}});
    const std::string link = TempPath("port");
    const std::string file = TempPath("gone.csv");
    unlink(file.c_str());
    unlink(link.c_str());
    ASSERT_EQ(symlink(sim->DevicePath().c_str(), link.c_str()), 0);
    CliProcess watch({"watch", "--port", link, "--interval", "100", "--output", file});
    const auto records = [&] { return Lines(FileText(file)); };
    ASSERT_TRUE(WaitFor([&] { return records().size() >= 3; }));
    sim->Unplug();
    // The freed pseudo-terminal's number goes to the next test that asks; retried through a
    // name still pointing at it, watch would open that test's meter.
    unlink(link.c_str());
    ASSERT_TRUE(WaitFor([&] { return FileText(file).find("port error:") != std::string::npos; }));
    // Back under the same name, on a new pseudo-terminal.
    sim->Stop();
    std::string error;
    ASSERT_TRUE(sim->Start(&error)) << error;
    ASSERT_EQ(symlink(sim->DevicePath().c_str(), link.c_str()), 0);
    const std::size_t before = records().size();
    ASSERT_TRUE(WaitFor([&] { return records().size() >= before + 3; }));
    watch.Signal(SIGINT);
    const CliRun run = watch.Finish();
    EXPECT_NE(run.err.find(link + " went away (unplugged?); retrying every second"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(link + " is back"), std::string::npos) << run.err;
    const std::vector<std::string> lines = records();
    const auto gone = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find(",0,port_error,port error: ") != std::string::npos;
    });
    ASSERT_NE(gone, lines.end());
    EXPECT_EQ(std::count_if(gone + 1, lines.end(),
                            [](const std::string& line) {
                                return line.find(",1,,,1,") != std::string::npos;
                            }),
              lines.end() - gone - 1)
        << "polls after the reopening succeed";
    unlink(file.c_str());
    unlink(link.c_str());
}

}  // namespace
