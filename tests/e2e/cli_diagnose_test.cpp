// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl diagnose against the simulated meter: one finding per fault, with its fix.

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "sim/MeterSimulator.h"
#include "sim/SimGateway.h"
#include "tests/support/CliRun.h"
#include "tests/support/LoopbackServer.h"

namespace {

TEST(CliDiagnose, SaysWhyTheMeterDoesNotAnswer) {
    const struct {
        const char* name;
        MeterIdentity meter;
        SimFault fault;
        std::vector<std::string> args;
        int status;
        const char* finding;  // a part of the one line
    } rows[] = {
        {"answers", {}, SimFault::None, {}, 0, "meter 1 at "},
        {"silence",
         {},
         SimFault::Silence,
         {},
         1,
         "nothing comes back from meter 1 at DEVICE, 9600,N,8,2, at any baud rate or parity: "
         "check the wiring (A to A, B to B; try swapping A and B), the address (meterctl scan) "
         "and the meter's power"},
        {"wrong baud",
         {1, 19200, 0},
         SimFault::None,
         {},
         1,
         "nothing comes back at 9600 baud, parity none; the meter answers at 19200 baud, parity "
         "none: use --baud 19200 --parity none"},
        {"wrong parity",
         {1, 9600, 2},
         SimFault::None,
         {},
         1,
         "the meter answers at 9600 baud, parity even: use --baud 9600 --parity even"},
        {"echo and nobody behind it",
         {},
         SimFault::Echo,
         {"--address", "2"},
         1,
         "only our own request comes back: the adapter echoes what it sends, and no meter "
         "answers behind it"},
        {"echo ahead of the reply",
         {},
         SimFault::Echo,
         {},
         0,
         "; the adapter echoes each request (meterctl skips the echo, other programs may not)"},
        {"other address",
         {},
         SimFault::OtherAddress,
         {},
         1,
         "a meter answers from address 2, not 1: use --address 2"},
        {"exception",
         {},
         SimFault::Exception,
         {},
         1,
         "answers with exception 4 (server device failure) to a read of its settings block"},
        {"bad CRC",
         {},
         SimFault::BadCrc,
         {},
         1,
         "bytes come back from meter 1 at DEVICE, 9600,N,8,2 but never a valid frame (a reply "
         "with a bad CRC), at any baud rate or parity"},
        {"slow reply", {}, SimFault::Late, {"--timeout", "300"}, 1, "answers, but only after"},
        {"no port",
         {},
         SimFault::None,
         {"--port", "/dev/no-such-meter-port"},
         3,
         "the port cannot be opened: cannot open /dev/no-such-meter-port: no such device"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MeterSimulator sim(row.meter);
        std::string error;
        ASSERT_TRUE(sim.Start(&error)) << error;
        sim.SetFault(row.fault);
        sim.SetLateDelayMs(600);
        std::vector<std::string> args{"diagnose", "--port", sim.DevicePath(), "--timeout", "500"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const CliRun run = Meterctl(args);
        EXPECT_EQ(run.status, row.status);
        const std::string line = row.status == 0 ? run.out : run.err;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << "one line: " << line;
        std::string finding = row.finding;
        if (const auto at = finding.find("DEVICE"); at != std::string::npos) {
            finding.replace(at, 6, sim.DevicePath());
        }
        EXPECT_NE(line.find(finding), std::string::npos) << line;
        if (row.fault == SimFault::Late) {
            // The meter turns round after 600 ms; the reply of 43 bytes takes 50 ms more.
            std::smatch match;
            ASSERT_TRUE(std::regex_search(
                line, match,
                std::regex(R"(only after (\d+) ms, slower than the timeout of 300 )"
                           R"(ms: use --timeout (\d+))")))
                << line;
            EXPECT_GE(std::stoi(match[1]), 590);
            EXPECT_LE(std::stoi(match[1]), 750);
            EXPECT_EQ(match[2], "1000");
        }
    }
}

// A gateway spoken to in the other framing. A Modbus TCP gateway that answers RTU bytes with
// an MBAP frame is named for what it is; a transparent gateway given MBAP frames passes them
// to a meter that cannot read them, and the silence names the other framing as what to try.
TEST(CliDiagnose, NamesTheOtherFramingOfAGateway) {
    {
        LoopbackServer gateway;
        std::thread answer([&] {
            if (gateway.Accept(10000) && gateway.Read(8, 10000).size() == 8) {
                // Exception 2 of unit 1 under an MBAP header, as a Modbus TCP gateway answers
                // what it cannot frame.
                gateway.Write({0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x01, 0x83, 0x02});
                gateway.Read(1, 3000);
            }
        });
        const std::string url = gateway.Url("rtu+tcp://");
        const CliRun run = Meterctl({"diagnose", "--port", url, "--timeout", "500"});
        answer.join();
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(
            run.err.find("the gateway answers for meter 1 at " + url +
                         ", 9600,N,8,2 in Modbus TCP frames (an MBAP header ahead of each reply), "
                         "not in RTU frames: use --port " +
                         gateway.Url("tcp://")),
            std::string::npos)
            << run.err;
    }
    {
        MeterSimulator sim({1, 9600, 0});
        std::string error;
        ASSERT_TRUE(sim.Start(&error)) << error;
        SimGateway gateway(sim.DevicePath(), {1, 9600, 0}, SimGateway::Framing::RtuOverTcp);
        ASSERT_TRUE(gateway.Start("127.0.0.1", 0, &error)) << error;
        const std::string rtu = gateway.Url();
        const std::string mbap = "tcp://" + rtu.substr(std::string("rtu+tcp://").size());
        // Right: it answers.
        EXPECT_EQ(Meterctl({"diagnose", "--port", rtu}).status, 0);
        const CliRun run = Meterctl({"diagnose", "--port", mbap, "--timeout", "300"});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("nothing comes back from meter 1 at " + mbap +
                               ", 9600,N,8,2 through the gateway"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(
            run.err.find("; a transparent gateway (RTU frames as they are) needs --port " + rtu),
            std::string::npos)
            << run.err;
    }
}

}  // namespace
