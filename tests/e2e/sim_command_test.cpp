// SPDX-License-Identifier: GPL-3.0-or-later
// The metersim command as another program would run it.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "core/MeterLink.h"
#include "link/Clock.h"
#include "link/MSComm.h"
#include "link/ModbusFrames.h"
#include "link/PosixSerialPort.h"
#include "tests/support/MetersimProcess.h"

namespace {

// One read through the program's port, as a poll does it; the reply's data bytes go to *data
// when given.
std::int16_t ProbeBlock(const std::string& device, const char* settings, std::uint8_t address,
                        std::uint16_t start, std::uint8_t count, std::vector<std::uint8_t>* data) {
    PosixSerialPort port;
    CMSComm comm(port);
    comm.SetCommPortPath(device);
    if (!comm.SetSettings(settings) || !comm.SetPortOpen(true)) {
        return -2;
    }
    std::uint8_t frame[kTxFrameSize];
    std::uint8_t rx[kRxBufSize];
    SteadyClock clock;
    MeterLink link(comm, clock, frame, rx);
    TransactionOptions options;
    options.flush = FlushAt::None;
    options.function = 3;
    options.address = address;
    options.replyLength = static_cast<std::int16_t>(5 + 2 * count);
    const std::int16_t found =
        link.Transact(BuildReadRequest(frame, address, start, count), options).found;
    if (data != nullptr && found >= 0) {
        data->assign(rx + found + 3, rx + found + 3 + 2 * count);
    }
    return found;
}

std::int16_t ProbeSystemBlock(const std::string& device, const char* settings, std::uint8_t address,
                              std::vector<std::uint8_t>* data = nullptr) {
    return ProbeBlock(device, settings, address, 0x0300, 19, data);
}

TEST(SimCommand, ServesTheMeterUntilSignalledAndCleansUp) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        // The process id keeps the links of test runs going on side by side apart.
        const std::string link = testing::TempDir() + "metersim-link-" + std::to_string(getpid());
        Metersim sim({"--address", "5", "--baud", "19200", "--parity", "even", "--link", link});
        const std::string device = sim.FirstLine();
        ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;

        // readlink writes no terminating null: the zeroed buffer and the one byte held back supply
        // it.
        char target[PATH_MAX] = {};
        ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
        EXPECT_EQ(device, target);

        EXPECT_EQ(ProbeSystemBlock(link, "19200,E,8,1", 5), 0);
        EXPECT_EQ(ProbeSystemBlock(device, "9600,N,8,2", 5), -1) << "not at the meter's rate";

        EXPECT_EQ(sim.StopWith(signal), 0);
        struct stat st {};
        // lstat looks at the link itself; stat would also fail on a link that is still there but
        // leads nowhere.
        EXPECT_NE(lstat(link.c_str(), &st), 0) << "link left behind";
    }
}

TEST(SimCommand, FaultOptionAppliesToTheGivenNumberOfRequests) {
    Metersim sim({"--fault", "silence:1"});
    const std::string device = sim.FirstLine();
    ASSERT_FALSE(device.empty());
    EXPECT_EQ(ProbeSystemBlock(device, "9600,N,8,2", 1), -1);
    EXPECT_EQ(ProbeSystemBlock(device, "9600,N,8,2", 1), 0);
    EXPECT_EQ(sim.StopWith(SIGTERM), 0);
}

// A wiring mode and wiring faults from the command line: the meter reports the mode, and the
// PT fault has set the PT register ten times too small.
TEST(SimCommand, WiringModeAndWiringFaults) {
    Metersim sim({"--wiring", "1p3w", "--fault", "ptlow", "--fault", "ctreversed:B", "--fault",
                  "silence:1"});
    const std::string device = sim.FirstLine();
    ASSERT_FALSE(device.empty());
    std::vector<std::uint8_t> data;
    EXPECT_EQ(ProbeSystemBlock(device, "9600,N,8,2", 1, &data), -1) << "silence: the first request";
    ASSERT_EQ(ProbeSystemBlock(device, "9600,N,8,2", 1, &data), 0);
    // Register 0x0301 is bytes 2 and 3 of the data, and a small mode number sits in the low byte.
    // The PT below is register 0x0307, bytes 14 and 15.
    EXPECT_EQ(data[3], 4);                     // wiring: 1p3w
    EXPECT_EQ(data[14] * 256 + data[15], 10);  // PT
    EXPECT_EQ(sim.StopWith(SIGTERM), 0);
}

// A load set on the command line, as the measurement block carries it: amps x 10000, PF x
// 10000 signed as P, Q signed lagging positive.
TEST(SimCommand, LoadAndCtRotation) {
    const auto word = [](const std::vector<std::uint8_t>& data, int n) {
        return static_cast<std::int16_t>(data[2 * n] << 8 | data[2 * n + 1]);
    };
    {
        Metersim sim({"--load", "A=1.5@0.5C,B=2@1,C=2.5@0.8L"});
        const std::string device = sim.FirstLine();
        ASSERT_FALSE(device.empty());
        std::vector<std::uint8_t> data;
        ASSERT_EQ(ProbeBlock(device, "9600,N,8,2", 1, 0x0000, 41, &data), 0);
        EXPECT_EQ(static_cast<std::uint16_t>(word(data, 2)), 15000);
        EXPECT_EQ(static_cast<std::uint16_t>(word(data, 10)), 20000);
        EXPECT_EQ(static_cast<std::uint16_t>(word(data, 18)), 25000);
        EXPECT_NEAR(word(data, 5), 5000, 1);
        EXPECT_NEAR(word(data, 13), 10000, 1);
        EXPECT_NEAR(word(data, 21), 8000, 1);
        EXPECT_LT(word(data, 6), 0);   // A leads
        EXPECT_GT(word(data, 22), 0);  // C lags
        EXPECT_EQ(sim.StopWith(SIGTERM), 0);
    }
    {
        // A three-wire meter with its CTs one phase on: PF 1 reads -0.5 in total.
        Metersim sim(
            {"--wiring", "3p3w-unbalanced", "--fault", "ctrotate:ABC", "--load", "A=2@1,C=2@1"});
        const std::string device = sim.FirstLine();
        ASSERT_FALSE(device.empty());
        std::vector<std::uint8_t> data;
        ASSERT_EQ(ProbeBlock(device, "9600,N,8,2", 1, 0x0000, 41, &data), 0);
        for (const int amps : {2, 10, 18}) {
            EXPECT_EQ(static_cast<std::uint16_t>(word(data, amps)), 20000) << amps;
        }
        EXPECT_NEAR(word(data, 29), -5000, 30);
        EXPECT_LT(word(data, 30), 0);
        EXPECT_EQ(sim.StopWith(SIGTERM), 0);
    }
}

TEST(SimCommand, RefusesBadOptions) {
    for (const char* option :
         {"--baud", "--parity", "--address", "--fault", "--wiring", "--load", "--bogus"}) {
        Metersim sim({option, "300"});
        EXPECT_TRUE(sim.FirstLine().empty()) << option;
        EXPECT_EQ(sim.StopWith(0), 2) << option;
    }
    // What --load takes depends on the wiring and the faults, in whichever order they come.
    const std::vector<std::vector<std::string>> combinations = {
        {"--load", "3@0.5L", "--fault", "lightload"},
        {"--fault", "lightload", "--load", "3@0.5L"},
        {"--load", "A=1,B=1,C=1", "--wiring", "3p3w-unbalanced"},
        {"--wiring", "3p4w-unbalanced", "--load", "A=1,C=1"},
        {"--load", "3@0.5"},
        {"--fault", "refuse:0x10000"},
        {"--fault", "forget:"},
        {"--fault", "ctrotate:AB"},
    };
    for (const std::vector<std::string>& options : combinations) {
        Metersim sim(options);
        EXPECT_TRUE(sim.FirstLine().empty()) << options[1];
        EXPECT_EQ(sim.StopWith(0), 2) << options[1];
    }
}

}  // namespace
