// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl scan --short-wait --timeout 300 --first --to 20 against a metersim meter 250 ms slow
// to answer, on each line that loses frames when a reply meets a request (--half-duplex,
// --rx-off-during-tx): a hundred runs each, the meter's address moved through 2..20 so that
// its late reply meets the probes at every phase. Goal: found in 100 of 100, nothing else
// found. Also the time of a run against the same scan at the normal wait. Prints; exits 1
// when the goal is missed.

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/MetersimProcess.h"

extern char** environ;

namespace {

constexpr int kRuns = 100;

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

struct Tally {
    int found = 0;
    int wrong = 0;  // something else, or more, listed
    std::vector<double> ms;
};

Tally Runs(const std::string& mode, bool shortWait, int runs) {
    Tally tally;
    for (int run = 0; run < runs; ++run) {
        const int address = 2 + run * 7 % 19;
        Metersim sim({"--address", std::to_string(address), "--turnaround-ms", "250", mode});
        const std::string device = sim.FirstLine();
        if (device.empty()) {
            std::printf("metersim did not start\n");
            ++tally.wrong;
            continue;
        }
        std::vector<std::string> args = {METERCTL_PATH, "scan",   "--first", "--timeout",
                                         "300",         "--to",   "20",      "--format",
                                         "csv",         "--port", device};
        if (shortWait) {
            args.push_back("--short-wait");
        }
        std::string out;
        tally.ms.push_back(RunMs(args, &out));
        const std::string expected =
            "address,baud,parity,answer\n" + std::to_string(address) + ",9600,none,reply\n";
        if (out == expected) {
            ++tally.found;
        } else if (!out.empty() && out != "address,baud,parity,answer\n") {
            ++tally.wrong;
            std::printf("  run %d, meter at %d: %s", run, address, out.c_str());
        }
    }
    return tally;
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("short-wait-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    bool met = true;
    std::printf(
        "scan --first --timeout 300 --to 20, a meter 250 ms slow at 2..20 (goal: %d of %d "
        "found, nothing else)\n",
        kRuns, kRuns);
    for (const char* mode : {"--half-duplex", "--rx-off-during-tx"}) {
        const Tally quick = Runs(mode, true, kRuns);
        const Tally normal = Runs(mode, false, 5);
        std::printf(
            "  %-19s --short-wait: found %3d of %d, %d wrong; median %.2f s a run "
            "(normal wait: %d of %zu, median %.2f s)\n",
            mode, quick.found, kRuns, quick.wrong, Median(quick.ms) / 1000.0, normal.found,
            normal.ms.size(), Median(normal.ms) / 1000.0);
        met = met && quick.found == kRuns && quick.wrong == 0;
    }
    std::filesystem::remove_all(home);
    std::printf("%s\n", met ? "goal met" : "GOAL MISSED");
    return met ? 0 : 1;
}
