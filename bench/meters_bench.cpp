// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl watch --address 1,2,5,9 against metersim --address 1,2,5 at 9600 baud: 9 never
// answers. Once 9 waits its longest (60 s) between attempts, each live meter's poll rate over
// one whole cycle of 9 (its attempt and the minute after it) against the wire limit shared by
// three. Goal: each at least 0.9 of it. Exits 1 when the run does not go as it should (a live
// meter fails, 9 answers, meterctl ends with the wrong status) or the goal is missed. It
// takes about two and a half minutes: 9's waits of 1 + 2 + ... + 32 s come first.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/support/MetersimProcess.h"

extern char** environ;

namespace {

constexpr int kBaud = 9600;
constexpr double kTurnaroundMs = 5.0;  // metersim's default
constexpr int kLive[] = {1, 2, 5};
constexpr int kSilent = 9;
// 9's attempts until its wait is the longest: after 1, 2, 4, 8, 16 and 32 s, the 7th.
constexpr int kAttemptBeforeLongestWait = 7;

// One exchange on the wire: request and reply at 11 bits a character, the meter's
// turnaround, and 3.5 characters of silence (as meterctl_bench reckons it).
double WireLimitMs(int requestBytes, int replyBytes) {
    const double charMs = 11000.0 / kBaud;
    return (requestBytes + replyBytes) * charMs + kTurnaroundMs + 3.5 * charMs;
}

// Seconds since midnight of a record's "....T14:05:09.123+01:00".
double RecordSeconds(const std::string& record) {
    const std::size_t t = record.find('T');
    if (t == std::string::npos || record.size() < t + 13) {
        return -1.0;
    }
    return std::stoi(record.substr(t + 1, 2)) * 3600.0 + std::stoi(record.substr(t + 4, 2)) * 60.0 +
           std::stod(record.substr(t + 7, 6));
}

// The fields of a record before the first quoted one: time, ok, reason, reason text, address.
std::vector<std::string> LeadingFields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (const char c : line) {
        if (c == '"' || fields.size() > 5) {
            break;
        }
        if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

struct Record {
    double time = 0;
    int address = 0;
    bool ok = false;
};

}  // namespace

int main() {
    std::string addresses;
    for (const int a : kLive) {
        if (!addresses.empty()) {
            addresses += ',';
        }
        addresses += std::to_string(a);
    }
    Metersim sim({"--baud", std::to_string(kBaud), "--address", addresses});
    const std::string dev = sim.FirstLine();
    if (dev.empty()) {
        std::fprintf(stderr, "metersim did not start\n");
        return 1;
    }
    const std::string meterctl = METERCTL_PATH;
    const std::vector<std::string> args{meterctl,     "watch",
                                        "--port",     dev,
                                        "--baud",     std::to_string(kBaud),
                                        "--address",  addresses + "," + std::to_string(kSilent),
                                        "--interval", "0"};
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return 1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0) {
        std::fprintf(stderr, "meterctl could not be started\n");
        return 1;
    }

    // Records until the attempt of 9 after its first longest wait.
    std::vector<Record> records;
    std::vector<double> silentAttempts;
    bool wrong = false;
    std::string pending;
    char buffer[65536];
    ssize_t n;
    bool header = true;
    while (silentAttempts.size() <= kAttemptBeforeLongestWait &&
           (n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (header) {
                header = false;
                continue;
            }
            const std::vector<std::string> f = LeadingFields(line);
            if (f.size() < 5 || f[4].empty()) {
                std::fprintf(stderr, "a record without its address: %s\n", line.c_str());
                wrong = true;
                continue;
            }
            const Record r{RecordSeconds(line), std::stoi(f[4]), f[1] == "1"};
            if (r.ok == (r.address == kSilent)) {
                std::fprintf(stderr, "meter %d %s\n", r.address,
                             r.ok ? "answered" : ("failed: " + f[3]).c_str());
                wrong = true;
            }
            if (r.address == kSilent) {
                silentAttempts.push_back(r.time);
            }
            records.push_back(r);
        }
    }
    kill(pid, SIGINT);
    while (read(pipeFds[0], buffer, sizeof buffer) > 0) {
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // 9 never answered: status 1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) {
        std::fprintf(stderr, "meterctl ended with status %d instead of 1\n",
                     WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return 1;
    }
    if (wrong || silentAttempts.size() <= kAttemptBeforeLongestWait) {
        std::fprintf(stderr, "the run did not reach 9's longest wait as it should\n");
        return 1;
    }

    const double pollLimitMs = WireLimitMs(8, 43) + WireLimitMs(8, 87);
    const double shareLimit = 1000.0 / pollLimitMs / 3.0;
    std::printf(
        "wire limit of a poll (both blocks) at %d baud: %.1f ms, %.3f polls/s; "
        "a third of it: %.3f polls/s\n",
        kBaud, pollLimitMs, 1000.0 / pollLimitMs, shareLimit);
    std::printf("9's attempts after the first, s apart:");
    for (std::size_t i = 1; i < silentAttempts.size(); ++i) {
        std::printf(" %.2f", silentAttempts[i] - silentAttempts[i - 1]);
    }
    std::printf("\n");
    const double from = silentAttempts[kAttemptBeforeLongestWait - 1];
    const double to = silentAttempts[kAttemptBeforeLongestWait];
    std::printf("measured over %.2f s: 9's attempt %d and the wait after it\n", to - from,
                kAttemptBeforeLongestWait);
    bool met = true;
    for (const int address : kLive) {
        int polls = 0;
        for (const Record& r : records) {
            polls += r.address == address && r.time >= from && r.time < to ? 1 : 0;
        }
        const double rate = polls / (to - from);
        const double ratio = rate / shareLimit;
        met = met && ratio >= 0.9;
        std::printf("meter %d  %4d polls  %.3f polls/s  ratio %.3f (goal >= 0.9)\n", address, polls,
                    rate, ratio);
    }
    if (!met) {
        std::printf("goal missed\n");
    }
    return met ? 0 : 1;
}
