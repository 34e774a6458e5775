// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl scan --first --bauds all --parities all --timeout 40 against metersim: the time to
// find a meter at 9600 E address 200 and at 4800 E address 17, each against the floor (the
// probes tried, in the order tried, each its request on the wire and the wait, and the last
// one its request and reply); the worst case over all fifteen line settings and 247
// addresses, and a scan of 1..247 at each rate, computed. Prints; asserts nothing.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/LineSweep.h"
#include "link/CharacterTime.h"
#include "meter/MeterMap.h"
#include "tests/support/MetersimProcess.h"

extern char** environ;

namespace {

constexpr std::uint32_t kTimeoutMs = 40;
constexpr int kFrom = 1;
constexpr int kTo = 247;
constexpr int kRequestChars = 8;
constexpr int kReplyChars = 7;

double WireMs(int characters, int baud) {
    return static_cast<double>(characters) * static_cast<double>(kBitsPerCharacter) * 1000.0 / baud;
}

// Runs meterctl to its end; its standard output into `out`, its standard error dropped.
double RunMs(const std::vector<std::string>& args, std::string* out) {
    int fds[2];
    if (pipe(fds) != 0) {
        return -1.0;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1.0;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
        out->append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The floor of a search that finds the meter at `line`, `address`: every probe before it
// unanswered, then its own request and reply.
double FloorMs(const std::vector<LineSetting>& lines, const LineSetting& line, int address) {
    double ms = 0.0;
    for (const LineSetting& tried : lines) {
        const int silent = tried == line ? address - kFrom : kTo - kFrom + 1;
        ms += silent * (WireMs(kRequestChars, tried.baud) + ProbeWaitMs(tried.baud, kTimeoutMs));
        if (tried == line) {
            return ms + WireMs(kRequestChars + kReplyChars, line.baud);
        }
    }
    return ms;
}

const char* ParityWord(int parity) {
    return parity == 0 ? "none" : parity == 1 ? "odd" : "even";
}

void FindOne(const std::vector<LineSetting>& lines, const LineSetting& line, int address) {
    Metersim sim({"--address", std::to_string(address), "--baud", std::to_string(line.baud),
                  "--parity", ParityWord(line.parity)});
    const std::string device = sim.FirstLine();
    if (device.empty()) {
        std::printf("metersim did not start\n");
        return;
    }
    std::string out;
    const double ms =
        RunMs({METERCTL_PATH, "scan", "--first", "--bauds", "all", "--parities", "all", "--timeout",
               std::to_string(kTimeoutMs), "--format", "csv", "--port", device},
              &out);
    const std::string expected = std::to_string(address) + "," + std::to_string(line.baud) + "," +
                                 ParityWord(line.parity) + ",reply\n";
    const bool found = out.size() >= expected.size() &&
                       out.compare(out.size() - expected.size(), expected.size(), expected) == 0;
    const double floor = FloorMs(lines, line, address);
    std::printf(
        "find %5d %-4s address %3d   floor %7.2f s   meterctl %7.2f s   ratio %.3f "
        "(goal <= 1.05)%s\n",
        line.baud, ParityWord(line.parity), address, floor / 1000.0, ms / 1000.0, ms / floor,
        found ? "" : "   NOT FOUND");
}

}  // namespace

int main() {
    const std::span<const LineSetting> all = LineSettingsCommonestFirst();
    const std::vector<LineSetting> lines(all.begin(), all.end());
    std::printf("scan --first --bauds all --parities all --timeout %u against metersim\n",
                kTimeoutMs);
    FindOne(lines, {9600, 2}, 200);
    FindOne(lines, {4800, 2}, 17);

    const SweepPlan worst(lines, kFrom, kTo, kTimeoutMs);
    std::printf("worst case, all 15 line settings x 247 addresses, computed: %.1f s (%.1f min)\n",
                static_cast<double>(worst.MsFrom(0)) / 1000.0,
                static_cast<double>(worst.MsFrom(0)) / 60000.0);
    std::printf("scan 1..247 at one line setting, computed:\n");
    for (const int baud : meter::kBaudRates) {
        const SweepPlan plain({{baud, 0}}, kFrom, kTo, 100);
        const SweepPlan quick({{baud, 0}}, kFrom, kTo, kTimeoutMs);
        std::printf("  %5d baud   default timeout %5.1f s   --timeout 40 %5.1f s\n", baud,
                    static_cast<double>(plain.MsFrom(0)) / 1000.0,
                    static_cast<double>(quick.MsFrom(0)) / 1000.0);
    }
    return 0;
}
