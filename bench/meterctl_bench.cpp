// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl against metersim at 9600 baud, next to the wire limit: read (and two mbpoll reads
// of the same blocks), the poll rate of watch --interval 0, and a scan of 1..247 with no meter.
// Prints ratios; asserts no speed, but a run that ends with the wrong status fails the
// benchmark, so that a failing read never passes for a fast one. `meterctl_bench --no-scan`
// leaves out the scans (40 s).

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/MetersimProcess.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBaud = 9600;
constexpr double kTurnaroundMs = 5.0;  // metersim's default

// One exchange on the wire: request and reply at 11 bits a character, the meter's
// turnaround, and 3.5 characters of silence.
double WireLimitMs(int requestBytes, int replyBytes) {
    const double charMs = 11000.0 / kBaud;
    return (requestBytes + replyBytes) * charMs + kTurnaroundMs + 3.5 * charMs;
}

// meterctl's status when the scan finds no meter.
constexpr int kNoMeterFound = 1;

// Runs a program to its end, its output into `out` (when given) or /dev/null, and times it;
// nothing when it could not start or did not exit with `expected`, which is reported.
std::optional<double> RunMs(const std::vector<std::string>& args, std::string* out = nullptr,
                            int expected = 0) {
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out != nullptr && pipe(pipeFds) == 0) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeFds[1] >= 0) {
        close(pipeFds[1]);
    }
    if (rc != 0) {
        std::fprintf(stderr, "%s could not be started\n", args[0].c_str());
        return std::nullopt;
    }
    if (out != nullptr && pipeFds[0] >= 0) {
        char buffer[65536];
        ssize_t n;
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
            out->append(buffer, static_cast<std::size_t>(n));
        }
        close(pipeFds[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != expected) {
        std::string command;
        for (const std::string& arg : args) {
            command += (command.empty() ? "" : " ") + arg;
        }
        std::fprintf(stderr, "%s ended with status %d instead of %d\n", command.c_str(),
                     WIFEXITED(status) ? WEXITSTATUS(status) : -1, expected);
        return std::nullopt;
    }
    return ms;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Milliseconds since midnight of "....T14:05:09.123+01:00", enough for differences.
double RecordMs(const std::string& record) {
    const std::size_t t = record.find('T');
    if (t == std::string::npos || record.size() < t + 13) {
        return -1.0;
    }
    const int h = std::stoi(record.substr(t + 1, 2));
    const int m = std::stoi(record.substr(t + 4, 2));
    const double s = std::stod(record.substr(t + 7, 6));
    return ((h * 60.0) + m) * 60000.0 + s * 1000.0;
}

const char* Mbpoll() {
    for (const char* path : {"/usr/bin/mbpoll", "/usr/local/bin/mbpoll"}) {
        if (access(path, X_OK) == 0) {
            return path;
        }
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const bool scans = !(argc > 1 && std::strcmp(argv[1], "--no-scan") == 0);
    const std::string meterctl = METERCTL_PATH;
    // Its device is the first line it prints.
    Metersim sim({"--baud", std::to_string(kBaud)});
    const std::string dev = sim.FirstLine();
    if (dev.empty()) {
        std::fprintf(stderr, "metersim did not start\n");
        return 1;
    }
    constexpr int kRuns = 15;

    // read: the settings block (8 + 43 bytes) and the measurement block (8 + 87 bytes).
    const double readLimit = WireLimitMs(8, 43) + WireLimitMs(8, 87);
    std::vector<double> reads;
    for (int i = 0; i < kRuns; ++i) {
        const std::optional<double> ms = RunMs({meterctl, "read", "--port", dev});
        if (!ms) {
            return 1;
        }
        reads.push_back(*ms);
    }
    const double read = Median(reads);
    std::printf(
        "read          wire limit %6.1f ms   meterctl %6.1f ms   ratio %.3f (goal <= 1.15)\n",
        readLimit, read, read / readLimit);
    if (const char* mbpoll = Mbpoll()) {
        std::vector<double> pairs;
        for (int i = 0; i < kRuns; ++i) {
            const std::vector<std::string> common{
                mbpoll, "-m", "rtu", "-a", "1",  "-b", std::to_string(kBaud), "-P", "none",
                "-s",   "2",  "-0",  "-1", "-t", "4"};
            std::vector<std::string> settings = common;
            settings.insert(settings.end(), {"-r", "768", "-c", "19", dev});
            std::vector<std::string> values = common;
            values.insert(values.end(), {"-r", "0", "-c", "41", dev});
            const std::optional<double> first = RunMs(settings);
            const std::optional<double> second = RunMs(values);
            if (!first || !second) {
                return 1;
            }
            pairs.push_back(*first + *second);
        }
        const double both = Median(pairs);
        std::printf("              two mbpoll -1 reads %6.1f ms   ratio %.3f (aim < 1)\n", both,
                    read / both);
    } else {
        std::printf("              mbpoll is not installed: no comparison\n");
    }

    // watch --interval 0: polls per second from the records' own timestamps.
    constexpr int kPolls = 41;
    std::string records;
    if (!RunMs({meterctl, "watch", "--interval", "0", "--count", std::to_string(kPolls), "--port",
                dev},
               &records)) {
        return 1;
    }
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = records.find('\n', start)) != std::string::npos;
         start = end + 1) {
        lines.push_back(records.substr(start, end - start));
    }
    if (lines.size() == kPolls + 1) {
        const double spanMs = RecordMs(lines.back()) - RecordMs(lines[1]);
        const double rate = (kPolls - 1) * 1000.0 / spanMs;
        const double limitRate = 1000.0 / readLimit;
        std::printf(
            "watch         limit %5.2f polls/s   meterctl %5.2f polls/s   ratio %.3f "
            "(goal >= 0.9)\n",
            limitRate, rate, rate / limitRate);
    } else {
        std::printf("watch         %zu records instead of %d\n", lines.size(), kPolls + 1);
    }

    if (scans) {
        // No meter in 1..247: the simulated one sits at 250.
        Metersim empty({"--baud", std::to_string(kBaud), "--address", "250"});
        const std::string line = empty.FirstLine();
        const std::optional<double> plain =
            RunMs({meterctl, "scan", "--port", line}, nullptr, kNoMeterFound);
        const std::optional<double> quick =
            RunMs({meterctl, "scan", "--port", line, "--timeout", "40"}, nullptr, kNoMeterFound);
        if (!plain || !quick) {
            return 1;
        }
        std::printf(
            "scan 1..247   default timeout %5.1f s (goal <= 30)   --timeout 40 %5.1f s "
            "(goal <= 15)\n",
            *plain / 1000.0, *quick / 1000.0);
    }
    return 0;
}
