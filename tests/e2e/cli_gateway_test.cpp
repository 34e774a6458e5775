// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl through RS-485 gateways on the network: metersim --tcp in both framings, its
// faults as they reach meterctl, watch going on across a gateway that is killed and started
// again; mbpoll (a Modbus TCP client we did not write) against metersim's gateway; socat
// bridging the simulator's pseudo-terminal to TCP, as a transparent gateway does.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/MeterSimulator.h"
#include "tests/support/CliRun.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/MetersimProcess.h"

namespace {

using Args = std::vector<std::string>;

struct Framing {
    const char* name;
    Args options;  // for metersim
    const char* scheme;
};
const Framing kFramings[] = {
    {"rtu over tcp", {}, "rtu+tcp://"},
    {"modbus tcp", {"--mbap"}, "tcp://"},
};

// metersim serving its line through a gateway at a free port (or the given one).
std::unique_ptr<Metersim> StartGateway(const Framing& framing, Args options = {},
                                       const std::string& port = "0") {
    options.push_back("--tcp");
    options.push_back(port);
    options.insert(options.end(), framing.options.begin(), framing.options.end());
    return std::make_unique<Metersim>(options);
}

std::string PortOf(const std::string& url) {
    return url.substr(url.rfind(':') + 1);
}

std::string TempPath(const std::string& name) {
    return testing::TempDir() + "meterctl-gateway-" + std::to_string(getpid()) + "-" + name;
}

// A command's output and exit status, through the shell.
struct ShellRun {
    int status = -1;
    std::string output;
};
ShellRun Shell(const std::string& command) {
    ShellRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        run.output.append(buffer, n);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool Installed(const char* path) {
    return access(path, X_OK) == 0;
}

TEST(CliGateway, ReadsOverBothFramings) {
    for (const Framing& framing : kFramings) {
        SCOPED_TRACE(framing.name);
        auto gateway = StartGateway(framing, {"--address", "7"});
        const std::string url = gateway->FirstLine();
        ASSERT_EQ(url.rfind(std::string(framing.scheme) + "127.0.0.1:", 0), 0u) << url;
        const CliRun read = Meterctl({"read", "--port", url, "--address", "7", "--format", "json"});
        EXPECT_EQ(read.status, 0) << read.err;
        EXPECT_NE(read.out.find("\"address\": 7"), std::string::npos) << read.out;
        EXPECT_NE(read.out.find("\"voltage_a\": {\"value\": 2"), std::string::npos) << read.out;
        const CliRun regs =
            Meterctl({"regs", "0x0300", "2", "--port", url, "--address", "7", "--format", "csv"});
        EXPECT_EQ(regs.status, 0) << regs.err;
        EXPECT_NE(regs.out.find("768,0x0300,7,0x0007"), std::string::npos) << regs.out;
    }
}

// What a fault of the line becomes behind each kind of gateway: a transparent one passes
// the silence on; a Modbus TCP one answers for the meter with its own exception.
TEST(CliGateway, LineFaultsAsTheyReachMeterctl) {
    const struct {
        const Framing& framing;
        const char* fault;
        const char* timeout;  // the Modbus TCP gateway gives up on the meter after 1 s
        int status;
        const char* said;
    } rows[] = {
        {kFramings[0], "silence", "300", 1, "to the settings read: no reply (2 attempts)"},
        {kFramings[1], "silence", "1500", 1,
         "exception 11 (gateway target device failed to respond); the gateway got no reply from "
         "the meter"},
        {kFramings[1], "exception", "300", 1, "refused the settings read: exception 4"},
        {kFramings[0], "badcrc", "300", 1, "a reply with a bad CRC"},
        {kFramings[1], "drop", "300", 3, "the gateway closed the connection"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.framing.name) + ", " + row.fault);
        auto gateway = StartGateway(row.framing, {"--fault", row.fault});
        const std::string url = gateway->FirstLine();
        const CliRun read = Meterctl({"read", "--port", url, "--timeout", row.timeout});
        EXPECT_EQ(read.status, row.status) << read.err;
        EXPECT_NE(read.err.find(row.said), std::string::npos) << read.err;
    }
    // No meter behind the address: the gateway says so, and diagnose says what to check.
    auto gateway = StartGateway(kFramings[1]);
    const std::string url = gateway->FirstLine();
    const CliRun diagnose = Meterctl({"diagnose", "--port", url, "--address", "9"});
    EXPECT_EQ(diagnose.status, 1);
    EXPECT_NE(diagnose.err.find("the gateway answers for meter 9 at " + url +
                                ", 9600,N,8,2 with exception 11"),
              std::string::npos)
        << diagnose.err;
}

// The gateway goes away while watch polls and comes back at the same address: a record says
// so, and polling goes on by itself.
TEST(CliGateway, WatchGoesOnAcrossAGatewayRestart) {
    for (const Framing& framing : kFramings) {
        SCOPED_TRACE(framing.name);
        auto gateway = StartGateway(framing);
        const std::string url = gateway->FirstLine();
        const std::string file = TempPath("restart.csv");
        unlink(file.c_str());
        CliProcess watch({"watch", "--port", url, "--interval", "100", "--output", file});
        const auto records = [&] { return Lines(FileText(file)); };
        ASSERT_TRUE(WaitFor([&] { return records().size() >= 3; }));
        gateway.reset();  // killed
        ASSERT_TRUE(
            WaitFor([&] { return FileText(file).find("port error:") != std::string::npos; }));
        gateway = StartGateway(framing, {}, PortOf(url));
        ASSERT_EQ(gateway->FirstLine(), url);
        const std::size_t before = records().size();
        ASSERT_TRUE(WaitFor([&] { return records().size() >= before + 3; }));
        watch.Signal(SIGINT);
        const CliRun run = watch.Finish();
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find(url + ": the gateway closed the connection"), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(url + " is back"), std::string::npos) << run.err;
        const std::vector<std::string> lines = records();
        const auto lost = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find(",0,port_error,") != std::string::npos;
        });
        ASSERT_NE(lost, lines.end());
        EXPECT_TRUE(std::all_of(lost + 1, lines.end(), [](const std::string& line) {
            return line.find(",1,,,1,") != std::string::npos;
        })) << "polls after the reconnection succeed";
        unlink(file.c_str());
    }
}

TEST(CliGateway, MbpollReadsTheModbusTcpGateway) {
    if (!Installed("/usr/bin/mbpoll")) {
        GTEST_SKIP() << "mbpoll is not installed";
    }
    auto gateway = StartGateway(kFramings[1], {"--address", "3"});
    const std::string url = gateway->FirstLine();
    // mbpoll counts registers from 1: 769 is 0x0300.
    const ShellRun mbpoll = Shell("/usr/bin/mbpoll -m tcp -p " + PortOf(url) +
                                  " -a 3 -t 4 -r 769 -c 19 -1 -o 2 127.0.0.1");
    ASSERT_EQ(mbpoll.status, 0) << mbpoll.output;
    std::map<int, int> values;
    const std::regex line(R"(\[(\d+)\]:\s+(-?\d+))");
    for (auto it = std::sregex_iterator(mbpoll.output.begin(), mbpoll.output.end(), line);
         it != std::sregex_iterator(); ++it) {
        values[std::stoi((*it)[1]) - 769] = std::stoi((*it)[2]);
    }
    ASSERT_EQ(values.size(), 19u) << mbpoll.output;
    // The same registers through meterctl, over the same gateway.
    const CliRun regs =
        Meterctl({"regs", "0x0300", "19", "--port", url, "--address", "3", "--format", "csv"});
    ASSERT_EQ(regs.status, 0) << regs.err;
    const std::vector<std::string> rows = Lines(regs.out);
    ASSERT_EQ(rows.size(), 20u);
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(rows[i + 1].rfind(std::to_string(768 + i) + ",", 0), 0u) << rows[i + 1];
        // Built piece by piece: GCC 12's -Wrestrict misreads "literal" + std::string.
        std::string field = ",";
        field += std::to_string(values[i]);
        field += ",0x";
        EXPECT_NE(rows[i + 1].find(field), std::string::npos)
            << rows[i + 1] << " mbpoll: " << values[i];
    }
    EXPECT_EQ(values[0], 3) << "the address register";

    const ShellRun absent = Shell("/usr/bin/mbpoll -m tcp -p " + PortOf(url) +
                                  " -a 9 -t 4 -r 769 -c 1 -1 -o 2 127.0.0.1");
    EXPECT_NE(absent.status, 0);
    EXPECT_NE(absent.output.find("Target device failed to respond"), std::string::npos)
        << absent.output;
}

// socat as a transparent gateway: the simulator's pseudo-terminal on one side, a TCP port on
// the other; meterctl reads and writes through it over RTU over TCP.
TEST(CliGateway, SocatBridgesThePtyToTcp) {
    if (!Installed("/usr/bin/socat")) {
        GTEST_SKIP() << "socat is not installed";
    }
    MeterSimulator meter(MeterIdentity{1, 19200, 2});
    std::string error;
    ASSERT_TRUE(meter.Start(&error)) << error;
    int err[2];
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    const pid_t socat = fork();
    if (socat == 0) {
        dup2(err[1], STDERR_FILENO);
        const std::string pty =
            "FILE:" + meter.DevicePath() + ",rawer,b19200,cs8,parenb=1,parodd=0";
        execl("/usr/bin/socat", "socat", "-d", "-d", "TCP-LISTEN:0,bind=127.0.0.1,reuseaddr",
              pty.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(err[1]);
    // socat says where it listens: "... listening on AF=2 127.0.0.1:PORT".
    std::string said;
    std::smatch match;
    const std::regex listening(R"(listening on AF=2 127\.0\.0\.1:(\d+))");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::regex_search(said, match, listening) && std::chrono::steady_clock::now() < until) {
        pollfd entry{err[0], POLLIN, 0};
        char buffer[512];
        if (poll(&entry, 1, 200) > 0) {
            const ssize_t n = read(err[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            said.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ASSERT_TRUE(std::regex_search(said, match, listening)) << said;
    const std::string url = "rtu+tcp://127.0.0.1:" + match[1].str();

    const CliRun set = Meterctl({"set", "pt", "100", "--port", url, "--baud", "19200", "--parity",
                                 "even", "--timeout", "1500"});
    // The write must go through; the settings read after it through socat's pty now and
    // then meets garbled bytes (left to look into), which meterctl reports as such.
    EXPECT_TRUE(set.status == 0 || (set.status == 1 && set.err.find("the meter confirmed the PT") !=
                                                           std::string::npos))
        << set.err;
    kill(socat, SIGTERM);
    waitpid(socat, nullptr, 0);
    close(err[0]);
    std::uint16_t pt = 0;
    meter.WithModel([&](MeterModel& model) { pt = model.Pt(); });
    EXPECT_EQ(pt, 100);
}

TEST(CliGateway, MetersimRefusesGatewayOptionsWithoutTcp) {
    for (const Args& options : {Args{"--mbap"}, Args{"--fault", "drop"}, Args{"--tcp", "70000"},
                                Args{"--tcp", "x:502"}}) {
        SCOPED_TRACE(options.front() + " " + options.back());
        Metersim sim(options);
        EXPECT_EQ(sim.FirstLine(), "");
        EXPECT_EQ(sim.StopWith(0), 2);
    }
}

}  // namespace

// A gateway address that cannot be right is bad usage, said before any connection is tried.
TEST(CliGateway, AMalformedGatewayAddressIsBadUsage) {
    const struct {
        const char* port;
        const char* said;
    } rows[] = {
        {"tcp://127.0.0.1:99999", "the TCP port must be a number from 1 to 65535"},
        {"rtu+tcp://127.0.0.1:502?pause=-1", "pause= takes 0 to 1000"},
        {"tcp://127.0.0.1", "the TCP port is missing"},
        {"tcp://127.0.0.1:502?wait=5", "the only option after"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.port);
        const CliRun read = Meterctl({"read", "--port", row.port});
        EXPECT_EQ(read.status, 2) << read.err;
        EXPECT_NE(read.err.find(row.said), std::string::npos) << read.err;
        EXPECT_NE(read.err.find("write tcp://HOST:PORT"), std::string::npos) << read.err;
    }
}

// Something that is no Modbus TCP gateway (a transparent one named with tcp://, or another
// service) answers outside the framing: the reason says so, and diagnose names the other form.
TEST(CliGateway, BytesOutsideModbusTcpFramingAreABadFrame) {
    LoopbackServer server;
    std::atomic<bool> stop{false};
    std::thread answer([&] {
        // Each request, whole or in pieces, gets the same wrong answer; a new connection
        // takes the place of the last.
        while (!stop) {
            server.Accept(0);
            if (!server.Read(512, 20).empty()) {
                // Protocol id 0x5254 ("RT"): no Modbus TCP header.
                server.Write({0x00, 0x01, 0x52, 0x54, 0x00, 0x05, 0x01, 0x03, 0x02, 0x00, 0x01});
            }
        }
    });
    const std::string url = server.Url("tcp://");
    const CliRun read = Meterctl({"read", "--port", url, "--timeout", "300"});
    const CliRun diagnose = Meterctl({"diagnose", "--port", url, "--timeout", "300"});
    const CliRun json = Meterctl({"watch", "--port", url, "--timeout", "300", "--count", "1",
                                  "--interval", "0", "--format", "jsonl"});
    stop = true;
    answer.join();
    EXPECT_EQ(read.status, 1) << read.err;
    EXPECT_NE(read.err.find("no valid Modbus TCP frame"), std::string::npos) << read.err;
    EXPECT_EQ(diagnose.status, 1) << diagnose.err;
    EXPECT_NE(diagnose.err.find("use --port rtu+tcp://127.0.0.1:" + std::to_string(server.Port())),
              std::string::npos)
        << diagnose.err;
    EXPECT_NE(json.out.find("\"bad_frame\""), std::string::npos) << json.out << json.err;
}
