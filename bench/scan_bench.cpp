// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl scan --first --bauds all --parities all --timeout 40 against metersim: the time to
// find a meter at address 1 at each of the fifteen line settings, at 9600 E address 200, at
// 4800 E address 17 and at the plan's last place, each against the plan's floor: the probes
// before it, each its request on the wire and the wait, then its own request, metersim's
// turnaround and the reply. Timed from the plan line (said just before the first probe) to
// meterctl's exit, and from its start. Also the worst case and a scan of 1..247 at each rate,
// computed. Prints; asserts nothing.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/LineSweep.h"
#include "link/CharacterTime.h"
#include "meter/MeterMap.h"
#include "tests/support/MetersimProcess.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kTimeoutMs = 40;
constexpr int kFrom = 1;
constexpr int kTo = 247;
constexpr int kRequestChars = 8;
constexpr int kReplyChars = 7;
constexpr double kTurnaroundMs = 5.0;  // metersim's default

double WireMs(int characters, int baud) {
    return static_cast<double>(characters) * static_cast<double>(kBitsPerCharacter) * 1000.0 / baud;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Timed {
    double totalMs = -1.0;  // from the start of meterctl to its exit
    double scanMs = -1.0;   // from its plan line to its exit
    std::string out;
};

// Runs meterctl to its end, its standard output kept, its standard error watched for the
// plan line.
Timed Run(const std::vector<std::string>& args) {
    Timed timed;
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
        return timed;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (rc != 0) {
        close(out[0]);
        close(err[0]);
        return timed;
    }
    std::optional<Clock::time_point> planned;
    std::string errText;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0 && poll(fds, 2, -1) > 0) {
        for (pollfd& fd : fds) {
            if (fd.fd < 0 || fd.revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = read(fd.fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fd.fd);
                fd.fd = -1;
                --open;
                continue;
            }
            if (fd.fd == out[0]) {
                timed.out.append(buffer, static_cast<std::size_t>(n));
            } else {
                errText.append(buffer, static_cast<std::size_t>(n));
                if (!planned && errText.find("scan plan:") != std::string::npos) {
                    planned = Clock::now();
                }
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = Clock::now();
    timed.totalMs = Ms(end - start);
    timed.scanMs = planned ? Ms(end - *planned) : -1.0;
    return timed;
}

const char* ParityWord(int parity) {
    return parity == 0 ? "none" : parity == 1 ? "odd" : "even";
}
const char* ParityLetter(int parity) {
    return parity == 0 ? "N" : parity == 1 ? "O" : "E";
}

struct Figure {
    double ratio = 0.0;
    bool found = false;
};

Figure FindOne(const SweepPlan& plan, const LineSetting& line, int address) {
    std::size_t index = 0;
    while (index < plan.ProbeCount() &&
           !(plan.Lines()[plan.At(index).line] == line && plan.At(index).address == address)) {
        ++index;
    }
    const double floor = static_cast<double>(plan.MsFrom(0) - plan.MsFrom(index)) +
                         WireMs(kRequestChars + kReplyChars, line.baud) + kTurnaroundMs;
    Metersim sim({"--address", std::to_string(address), "--baud", std::to_string(line.baud),
                  "--parity", ParityWord(line.parity)});
    const std::string device = sim.FirstLine();
    if (device.empty()) {
        std::printf("metersim did not start\n");
        return {};
    }
    const Timed run =
        Run({METERCTL_PATH, "scan", "--first", "--bauds", "all", "--parities", "all", "--timeout",
             std::to_string(kTimeoutMs), "--format", "csv", "--port", device});
    const std::string expected = std::to_string(address) + "," + std::to_string(line.baud) + "," +
                                 ParityWord(line.parity) + ",reply\n";
    const bool found =
        run.out.size() >= expected.size() &&
        run.out.compare(run.out.size() - expected.size(), expected.size(), expected) == 0;
    std::printf(
        "  %5d %s %3d   probe %4zu   floor %8.3f s   scan %8.3f s  %.3f x   whole "
        "meterctl %8.3f s%s\n",
        line.baud, ParityLetter(line.parity), address, index + 1, floor / 1000.0,
        run.scanMs / 1000.0, run.scanMs / floor, run.totalMs / 1000.0, found ? "" : "   NOT FOUND");
    return {run.scanMs / floor, found};
}

}  // namespace

int main(int argc, char** argv) {
    // meterctl reads the journal for the places it names: an empty one of the bench's own.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("scan-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    // --quick leaves out the last place (a whole search: five minutes).
    const bool quick = argc > 1 && std::string(argv[1]) == "--quick";

    const std::span<const LineSetting> all = LineSettingsCommonestFirst();
    const std::vector<LineSetting> lines(all.begin(), all.end());
    const SweepPlan plan(lines, kFrom, kTo, kTimeoutMs);
    std::printf(
        "scan --first --bauds all --parities all --timeout %u against metersim "
        "(goal: scan <= 1.05 x the floor)\n",
        kTimeoutMs);
    std::vector<std::pair<LineSetting, int>> places;
    for (const LineSetting& line : lines) {
        places.emplace_back(line, 1);
    }
    places.emplace_back(LineSetting{9600, 2}, 200);
    places.emplace_back(LineSetting{4800, 2}, 17);
    if (!quick) {
        const SweepPlan::Probe last = plan.At(plan.ProbeCount() - 1);
        places.emplace_back(plan.Lines()[last.line], last.address);
    }
    double worst = 0.0;
    int missed = 0;
    for (const auto& [line, address] : places) {
        const Figure figure = FindOne(plan, line, address);
        worst = std::max(worst, figure.ratio);
        missed += figure.found ? 0 : 1;
    }
    std::printf("worst ratio %.3f, %d not found\n", worst, missed);

    std::printf(
        "whole search, all 15 line settings x 247 addresses, computed: %.1f s (%.1f min); "
        "address 1 at all 15 first: %.2f s\n",
        static_cast<double>(plan.MsFrom(0)) / 1000.0, static_cast<double>(plan.MsFrom(0)) / 60000.0,
        static_cast<double>(plan.MsFrom(0) - plan.MsFrom(plan.LikelyCount())) / 1000.0);
    std::printf("scan 1..247 at one line setting, computed:\n");
    for (const int baud : meter::kBaudRates) {
        const SweepPlan plain({{baud, 0}}, kFrom, kTo, 100);
        const SweepPlan fast({{baud, 0}}, kFrom, kTo, kTimeoutMs);
        std::printf("  %5d baud   default timeout %5.1f s   --timeout 40 %5.1f s\n", baud,
                    static_cast<double>(plain.MsFrom(0)) / 1000.0,
                    static_cast<double>(fast.MsFrom(0)) / 1000.0);
    }
    std::filesystem::remove_all(home);
    return 0;
}
