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

// One read of the system block through the program's port, as a poll does it; the reply's
// data bytes go to *data when given.
std::int16_t ProbeSystemBlock(const std::string& device, const char* settings, std::uint8_t address,
                              std::vector<std::uint8_t>* data = nullptr) {
    // The result is the reply's offset in rx, or -1 when no valid reply is found. A port that
    // cannot be set up or opened gives -2 instead, so a test that expects silence cannot pass
    // because the device did not open.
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
    // 19 registers make 38 data bytes; address, function, byte count and two CRC bytes bring the
    // reply to 43.
    options.replyLength = 43;
    const std::int16_t found =
        link.Transact(BuildReadRequest(frame, address, 0x0300, 19), options).found;
    if (data != nullptr && found >= 0) {
        // The reply may start after stray bytes, so its header is skipped from the found offset.
        // data[0] and data[1] are then register 0x0300, high byte first.
        data->assign(rx + found + 3, rx + found + 3 + 38);
    }
    return found;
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

TEST(SimCommand, RefusesBadOptions) {
    for (const char* option :
         {"--baud", "--parity", "--address", "--fault", "--wiring", "--bogus"}) {
        Metersim sim({option, "300"});
        EXPECT_TRUE(sim.FirstLine().empty()) << option;
        // 0 is no signal number, so status 2 is the command's own exit.
        EXPECT_EQ(sim.StopWith(0), 2) << option;
    }
}

}  // namespace
