// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl scan through metersim's gateways: addresses only, never line settings; a Modbus TCP
// gateway's exception 11 for a silent address is nobody there; exception 10 from the first
// addresses stops the scan; the command that reads the meter found.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "sim/MeterSimulator.h"
#include "sim/SimGateway.h"
#include "tests/support/CliRun.h"

namespace {

using Args = std::vector<std::string>;

struct Gateway {
    MeterSimulator sim;
    SimGateway gateway;

    Gateway(MeterIdentity meter, SimGateway::Framing framing)
        : sim(meter), gateway(Started(sim), meter, framing) {
        std::string error;
        EXPECT_TRUE(gateway.Start("127.0.0.1", 0, &error)) << error;
    }

    static std::string Started(MeterSimulator& sim) {
        std::string error;
        EXPECT_TRUE(sim.Start(&error)) << error;
        return sim.DevicePath();
    }
};

TEST(CliScanGateway, AddressesOnlyAndNoPhantoms) {
    const struct {
        const char* name;
        SimGateway::Framing framing;
        Args args;
        const char* out;
        std::size_t heard;  // requests the meter's line heard: one per address
    } rows[] = {
        // The gateway answers exception 11 after its second for each of the 19 others.
        {"modbus tcp, every address of 1..20, asked for all line settings",
         SimGateway::Framing::ModbusTcp,
         {"scan", "--to", "20", "--bauds", "all", "--parities", "all"},
         "address,baud,parity,answer\n7,,,reply\n",
         20},
        {"modbus tcp, --first",
         SimGateway::Framing::ModbusTcp,
         {"scan", "--first", "--to", "20"},
         "address,baud,parity,answer\n7,,,reply\n",
         7},
        // A transparent gateway passes silence on as silence.
        {"rtu over tcp, --first",
         SimGateway::Framing::RtuOverTcp,
         {"scan", "--first", "--to", "20", "--timeout", "300"},
         "address,baud,parity,answer\n7,,,reply\n",
         7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Gateway line({7, 9600, 0}, row.framing);
        const std::string url = line.gateway.Url();
        Args args = row.args;
        args.insert(args.end(), {"--port", url, "--format", "csv"});
        const CliRun run = Meterctl(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, row.out) << run.err;
        EXPECT_EQ(line.sim.Heard().size(), row.heard) << run.err;
        EXPECT_NE(run.err.find("(gateway: addresses only"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("meterctl --port " + url +
                               " --baud 9600 --parity none --address 7 "
                               "read"),
                  std::string::npos)
            << run.err;
    }
}

TEST(CliScanGateway, NobodyBehindTheGatewayIsNoMeter) {
    Gateway line({30, 9600, 0}, SimGateway::Framing::ModbusTcp);
    const CliRun run = Meterctl({"scan", "--from", "1", "--to", "4", "--port", line.gateway.Url()});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("no meter answered at addresses 1..4"), std::string::npos) << run.err;
}

// A gateway whose serial side is gone answers exception 10 for every unit: after three the
// scan says so and stops.
TEST(CliScanGateway, NoPathStopsTheScan) {
    Gateway line({7, 9600, 0}, SimGateway::Framing::ModbusTcp);
    line.sim.Unplug();
    const std::string url = line.gateway.Url();
    // The gateway learns of it from its own serial side: wait until it says so.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Meterctl({"read", "--port", url, "--retries", "0"}).err.find("exception 10") ==
               std::string::npos &&
           std::chrono::steady_clock::now() < until) {
    }
    const CliRun run = Meterctl({"scan", "--port", url});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("(exception 10) for addresses 1, 2, 3: it has no path"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("address 4"), std::string::npos) << run.err;
}

}  // namespace
