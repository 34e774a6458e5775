// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl scan on the simulated line: address 1 first, then the line settings in the
// commonest-first order, a scan that stops at the first meter, progress on every address, and
// Ctrl-C keeping what was found.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Journal.h"
#include "meter/MeterMap.h"
#include "sim/MeterSimulator.h"
#include "tests/support/CliRun.h"

namespace {

using Args = std::vector<std::string>;

std::unique_ptr<MeterSimulator> StartMeters(const std::vector<MeterIdentity>& meters) {
    auto sim = std::make_unique<MeterSimulator>(meters);
    std::string error;
    EXPECT_TRUE(sim->Start(&error)) << error;
    return sim;
}

Args On(const MeterSimulator& sim, Args args) {
    args.insert(args.end(), {"--port", sim.DevicePath(), "--format", "csv"});
    return args;
}

std::vector<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[1]);
    }
    return found;
}

TEST(CliScanFirst, StopsAtTheFirstMeterInTheCommonestOrder) {
    const struct {
        const char* name;
        std::vector<MeterIdentity> meters;
        Args args;
        const char* out;
        std::vector<std::string> lines;  // the line settings tried, in order
        int probes;                      // requests the line heard
    } rows[] = {
        {"the first of two meters",
         {{3, 9600, 0}, {17, 9600, 0}},
         {"scan", "--first"},
         "address,baud,parity,answer\n3,9600,none,reply\n",
         {"9600,N,8,2"},
         3},
        {"4800 E after the five commoner settings",
         {{2, 4800, 2}},
         {"scan", "--first", "--bauds", "all", "--parities", "all", "--from", "1", "--to", "3",
          "--timeout", "40"},
         "address,baud,parity,answer\n2,4800,even,reply\n",
         {"9600,N,8,2", "9600,E,8,1", "19200,N,8,2", "19200,E,8,1", "4800,N,8,2", "4800,E,8,1"},
         -1},
        {"without --first the scan goes on to the end",
         {{1, 9600, 2}},
         {"scan", "--bauds", "19200,9600", "--parities", "even,none", "--to", "2", "--timeout",
          "40"},
         "address,baud,parity,answer\n1,9600,even,reply\n",
         {"9600,N,8,2", "9600,E,8,1", "19200,N,8,2", "19200,E,8,1"},
         -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto sim = StartMeters(row.meters);
        const CliRun run = Meterctl(On(*sim, row.args));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, row.out);
        EXPECT_EQ(Matches(run.err, std::regex("scanning addresses \\d+\\.\\.\\d+ at (\\S+)")),
                  row.lines)
            << run.err;
        if (row.probes >= 0) {
            EXPECT_EQ(static_cast<int>(sim->Heard().size()), row.probes);
        }
    }
}

// A meter the journal saw on this port is tried right after address 1 everywhere, before the
// sweep: at 4800 E (the sixth setting) address 200 it is the 16th probe, not the 1460th.
TEST(CliScanFirst, TriesWhereTheJournalSawAMeter) {
    auto sim = StartMeters({{200, 4800, 2}});
    JournalWrite write;
    write.port = sim->DevicePath();
    write.line = "9600,N,8,2";
    write.address = 1;
    write.kind = "address";
    write.value = {"200", true};
    write.confirmed = true;
    meter::SettingsBlock after;
    after.address = 200;
    after.baudCode = static_cast<std::uint8_t>(*meter::BaudCode(4800));
    after.parityCode = static_cast<std::uint8_t>(*meter::ParityCode(2));
    write.after = after;
    std::filesystem::create_directories(std::filesystem::path(JournalFile()).parent_path());
    {
        std::ofstream journal(JournalFile(), std::ios::app);
        journal << JournalWriteLine("scan-test-1", "meterctl", write);
    }
    const CliRun run = Meterctl(
        On(*sim, {"scan", "--first", "--bauds", "all", "--parities", "all", "--timeout", "40"}));
    std::filesystem::remove(JournalFile());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "address,baud,parity,answer\n200,4800,even,reply\n");
    const auto heard = sim->Heard();
    ASSERT_EQ(heard.size(), 2u) << "address 1 at 4800 E, then the journal's place";
    EXPECT_EQ(heard[0].at(0), 1);
    EXPECT_EQ(heard[1].at(0), 200);
    EXPECT_EQ(run.err.find("scanning addresses"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("meterctl: to read it:\n  meterctl --port " + sim->DevicePath() +
                           " --baud 4800 --parity even --address 200 read\n"),
              std::string::npos)
        << run.err;
}

// Off a terminal, a line after every probe names the line settings, the address and the time
// left, which only goes down.
TEST(CliScanFirst, ProgressOnEveryAddress) {
    auto sim = StartMeters({{30, 9600, 0}});
    const CliRun run = Meterctl(On(
        *sim, {"scan", "--bauds", "9600,19200", "--from", "1", "--to", "20", "--timeout", "100"}));
    EXPECT_EQ(run.status, 1);
    std::smatch match;
    const std::regex line(R"(meterctl: (\S+)  address (\d+)  (\d+):(\d\d) left\n)");
    std::vector<std::pair<std::string, int>> steps;
    std::vector<int> left;
    for (auto it = std::sregex_iterator(run.err.begin(), run.err.end(), line);
         it != std::sregex_iterator(); ++it) {
        steps.emplace_back((*it)[1], std::stoi((*it)[2]));
        left.push_back(std::stoi((*it)[3]) * 60 + std::stoi((*it)[4]));
    }
    ASSERT_EQ(steps.size(), 40u) << run.err;
    // Address 1 at both rates first, then the rest of each.
    EXPECT_EQ(steps.front(), std::make_pair(std::string("9600,N,8,2"), 1));
    EXPECT_EQ(steps[1], std::make_pair(std::string("19200,N,8,2"), 1));
    EXPECT_EQ(steps[2], std::make_pair(std::string("9600,N,8,2"), 2));
    EXPECT_EQ(steps[20], std::make_pair(std::string("9600,N,8,2"), 20));
    EXPECT_EQ(steps[21], std::make_pair(std::string("19200,N,8,2"), 2));
    EXPECT_EQ(steps.back(), std::make_pair(std::string("19200,N,8,2"), 20));
    // 39 probes of 110 ms and 105 ms after the first: 4.2 s, rounded up.
    EXPECT_EQ(left.front(), 5);
    EXPECT_EQ(left.back(), 0);
    for (std::size_t i = 1; i < left.size(); ++i) {
        EXPECT_LE(left[i], left[i - 1]) << i;
    }
}

TEST(CliScanFirst, CtrlCListsTheMetersFoundSoFar) {
    const struct {
        const char* name;
        MeterIdentity meter;
        int status;
        const char* out;
        const char* err;
    } rows[] = {
        {"one found",
         {2, 9600, 0},
         0,
         "address,baud,parity,answer\n2,9600,none,reply\n",
         "; the meters found so far:"},
        {"none found",
         {240, 9600, 0},
         1,
         "address,baud,parity,answer\n",
         "; no meter answered so far"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto sim = StartMeters({row.meter});
        CliProcess scan(On(*sim, {"scan", "--timeout", "100"}));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (sim->Heard().size() < 5 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        scan.Signal(SIGINT);
        const CliRun run = scan.Finish();
        EXPECT_EQ(run.status, row.status) << run.err;
        EXPECT_EQ(run.out, row.out);
        EXPECT_TRUE(std::regex_search(run.err, std::regex("scan stopped after 9600,N,8,2 address "
                                                          "([5-9]|1[0-9])")))
            << run.err;
        EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
        EXPECT_LT(sim->Heard().size(), 30u) << "the scan ended soon after Ctrl-C";
    }
}

// --short-wait on a line where a slow meter's reply meets the next probes (a quick probe
// takes some 52 ms at 9600 baud: the reply comes about five later): the stray bytes send the
// scan back at the normal wait, and the meter is found, once; a reply that answers
// no probe is no meter. short_wait_bench makes the hundred runs of each.
TEST(CliScanShortWait, FindsASlowMeterAndNoPhantom) {
    const struct {
        const char* name;
        SimDuplex duplex;
        int turnaroundMs;
        SimFault fault;
        const char* out;
        bool wentBack;
    } rows[] = {
        {"half duplex, a meter 250 ms slow", SimDuplex::HalfDuplex, 250, SimFault::None,
         "address,baud,parity,answer\n4,9600,none,reply\n", true},
        {"receiver off while sending, 250 ms slow", SimDuplex::RxOffDuringTx, 250, SimFault::None,
         "address,baud,parity,answer\n4,9600,none,reply\n", true},
        {"a quick meter on the pty", SimDuplex::Full, 5, SimFault::None,
         "address,baud,parity,answer\n4,9600,none,reply\n", false},
        {"a reply from another address", SimDuplex::HalfDuplex, 5, SimFault::OtherAddress,
         "address,baud,parity,answer\n", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            auto sim = StartMeters({{4, 9600, 0}});
            sim->SetDuplex(row.duplex);
            sim->SetTurnaroundMs(row.turnaroundMs);
            sim->SetFault(row.fault);
            const CliRun result = Meterctl(On(
                *sim, {"scan", "--short-wait", "--timeout", "300", "--from", "2", "--to", "14"}));
            EXPECT_EQ(result.status, row.fault == SimFault::None ? 0 : 1) << result.err;
            EXPECT_EQ(result.out, row.out) << result.err;
            EXPECT_EQ(result.err.find("sent the scan back") != std::string::npos, row.wentBack)
                << result.err;
        }
    }
}

}  // namespace
