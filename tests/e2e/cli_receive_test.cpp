// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl receiving replies as real links deliver them, against metersim as its own process:
// a reply cut in two by a pause on a pty and through both kinds of gateway, a gateway that
// closes the connection after each reply, and a line left behind by a client that was killed.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/CliRun.h"
#include "tests/support/MetersimProcess.h"

namespace {

using Args = std::vector<std::string>;

struct Line {
    const char* name;
    Args options;  // for metersim
};
const Line kLines[] = {
    {"pty", {}},
    {"rtu over tcp", {"--tcp", "0"}},
    {"modbus tcp", {"--tcp", "0", "--mbap"}},
};

Args With(Args args, const Args& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The pause inside the reply costs nothing as long as the reply ends within the timeout.
TEST(CliReceive, AReplyCutByAPauseIsWaitedFor) {
    for (const Line& line : kLines) {
        for (const char* pause : {"30", "150"}) {
            SCOPED_TRACE(std::string(line.name) + ", pause " + pause);
            Metersim sim(With(line.options, {"--fault", "split", "--late-ms", pause}));
            const std::string port = sim.FirstLine();
            ASSERT_FALSE(port.empty());
            const CliRun read = Meterctl({"read", "--port", port, "--format", "json"});
            EXPECT_EQ(read.status, 0) << read.err;
            EXPECT_NE(read.out.find("\"voltage_a\": {\"value\": 2"), std::string::npos) << read.out;
        }
    }
}

// A pause past what is left of the timeout: the reply is cut short on a serial line and
// through a transparent gateway; a Modbus TCP gateway, which waits for the whole reply
// itself, sends nothing within it.
TEST(CliReceive, APauseLongerThanTheTimeoutLeavesTheReplyCutShort) {
    const char* said[] = {"a reply cut short", "a reply cut short", "no reply"};
    for (std::size_t i = 0; i < std::size(kLines); ++i) {
        SCOPED_TRACE(kLines[i].name);
        Metersim sim(With(kLines[i].options, {"--fault", "split:1", "--late-ms", "700"}));
        const std::string port = sim.FirstLine();
        ASSERT_FALSE(port.empty());
        const CliRun regs = Meterctl(
            {"regs", "0x0000", "41", "--port", port, "--timeout", "300", "--retries", "0"});
        EXPECT_EQ(regs.status, 1) << regs.err;
        EXPECT_NE(regs.err.find(std::string(": ") + said[i] + ";"), std::string::npos) << regs.err;
    }
}

// Some gateways close the connection after each reply: each request connects again at once,
// and every poll is good.
TEST(CliReceive, AGatewayThatClosesAfterEachReplyCostsNoPoll) {
    for (const Line& line : {kLines[1], kLines[2]}) {
        SCOPED_TRACE(line.name);
        Metersim sim(With(line.options, {"--fault", "close-after"}));
        const std::string port = sim.FirstLine();
        ASSERT_FALSE(port.empty());
        const CliRun watch = Meterctl(
            {"watch", "--port", port, "--interval", "100", "--count", "5", "--format", "jsonl"});
        EXPECT_EQ(watch.status, 0) << watch.err;
        EXPECT_EQ(Lines(watch.out).size(), 5u) << watch.out;
        EXPECT_NE(watch.err.find("meterctl: 5 polls, 0 failed (0.0%)"), std::string::npos)
            << watch.err;
        EXPECT_EQ(watch.err.find("port error"), std::string::npos) << watch.err;
    }
}

// A client killed while it holds the line leaves the pty's exclusive flag set; metersim takes
// it back once the client's descriptor has gone, so the next client opens the line.
TEST(CliReceive, ALineHeldByAKilledClientOpensAgain) {
    Metersim sim({});
    const std::string port = sim.FirstLine();
    ASSERT_FALSE(port.empty());
    const std::string file = testing::TempDir() + "meterctl-killed-" + std::to_string(getpid());
    unlink(file.c_str());
    CliProcess watch({"watch", "--port", port, "--interval", "100", "--output", file});
    ASSERT_TRUE(WaitFor([&] { return Lines(FileText(file)).size() >= 2; }));
    watch.Signal(SIGKILL);
    (void)watch.Finish();
    unlink(file.c_str());
    // The flag goes with the close the system does for the dead client, a moment after.
    CliRun regs;
    for (int attempt = 0; attempt < 3; ++attempt) {
        regs = Meterctl({"regs", "0x0300", "1", "--port", port});
        if (regs.status == 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_EQ(regs.status, 0) << regs.err;
    // A live client keeps its line to itself.
    CliProcess holder({"watch", "--port", port, "--interval", "100", "--output", file});
    ASSERT_TRUE(WaitFor([&] { return Lines(FileText(file)).size() >= 2; }));
    const CliRun refused = Meterctl({"regs", "0x0300", "1", "--port", port});
    EXPECT_EQ(refused.status, 3) << refused.err;
    holder.Signal(SIGINT);
    EXPECT_EQ(holder.Finish().status, 0);
    unlink(file.c_str());
}

}  // namespace
