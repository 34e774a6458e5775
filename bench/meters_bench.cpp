// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl watch of several meters against metersim at 9600 baud, some of them silent, with
// the default timeout and retry. Two cases: 1,2,5 live and 9 silent, and 1..16 live and 20, 21
// silent. Each runs until every silent meter has been tried once after its first longest wait
// (60 s), about two and a half minutes, and gives:
// - the live meters' rate over one whole cycle of the silent ones once they wait their longest
//   (from the first one's attempt to its next), each and all together, against the wire limit
//   of a poll shared by the live meters; goal: each at least 0.9 of it;
// - the same from the first record to that cycle, while the waits grow;
// - the live meters' gaps: the round (their median gap), the worst gap, and the worst after
//   the first round against one round + the timeout + 100 ms (the goal); the gaps of the first
//   live meter that exceed a round by half a second or more (stalls).
// Exits 1 when a run does not go as it should (a live meter fails, a silent one answers,
// meterctl ends with the wrong status) or a goal is missed. `meters_bench 3` or
// `meters_bench 16` runs one case.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/MetersimProcess.h"

extern char** environ;

namespace {

constexpr int kBaud = 9600;
constexpr double kTurnaroundMs = 5.0;  // metersim's default
constexpr double kTimeoutS = 1.0;      // meterctl's default
// A silent meter's attempts until its wait is the longest: after 1, 2, 4, 8, 16 and 32 s, the
// 7th.
constexpr std::size_t kAttemptBeforeLongestWait = 7;

struct Case {
    std::vector<int> live;
    std::vector<int> silent;
};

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

std::string Joined(const std::vector<int>& numbers) {
    std::string text;
    for (const int n : numbers) {
        if (!text.empty()) {
            text += ',';
        }
        text += std::to_string(n);
    }
    return text;
}

struct Record {
    double time = 0;
    int address = 0;
    bool ok = false;
};

// Starts meterctl watch with its records on a pipe; -1 when it cannot be started.
pid_t StartWatch(const std::vector<std::string>& args, int* out) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return -1;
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
        close(pipeFds[0]);
        return -1;
    }
    *out = pipeFds[0];
    return pid;
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool RunCase(const Case& c) {
    const std::set<int> silent(c.silent.begin(), c.silent.end());
    std::vector<int> all = c.live;
    all.insert(all.end(), c.silent.begin(), c.silent.end());
    std::printf("== %zu live (%s), %zu silent (%s), --interval 0, %d baud\n", c.live.size(),
                Joined(c.live).c_str(), c.silent.size(), Joined(c.silent).c_str(), kBaud);
    std::fflush(stdout);
    Metersim sim({"--baud", std::to_string(kBaud), "--address", Joined(c.live)});
    const std::string dev = sim.FirstLine();
    if (dev.empty()) {
        std::fprintf(stderr, "metersim did not start\n");
        return false;
    }
    int out = -1;
    const pid_t pid =
        StartWatch({METERCTL_PATH, "watch", "--port", dev, "--baud", std::to_string(kBaud),
                    "--address", Joined(all), "--interval", "0"},
                   &out);
    if (pid < 0) {
        std::fprintf(stderr, "meterctl could not be started\n");
        return false;
    }

    // Records until every silent meter's attempt after its first longest wait.
    std::vector<Record> records;
    std::map<int, std::vector<double>> silentAttempts;
    const auto done = [&] {
        for (const int a : c.silent) {
            if (silentAttempts[a].size() <= kAttemptBeforeLongestWait) {
                return false;
            }
        }
        return true;
    };
    bool wrong = false;
    std::string pending;
    char buffer[65536];
    ssize_t n;
    bool header = true;
    while (!done() && (n = read(out, buffer, sizeof buffer)) > 0) {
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
            const bool isSilent = silent.count(r.address) > 0;
            if (r.ok == isSilent) {
                std::fprintf(stderr, "meter %d %s\n", r.address,
                             r.ok ? "answered" : ("failed: " + f[3]).c_str());
                wrong = true;
            }
            if (isSilent) {
                silentAttempts[r.address].push_back(r.time);
            }
            records.push_back(r);
        }
    }
    kill(pid, SIGINT);
    while (read(out, buffer, sizeof buffer) > 0) {
    }
    close(out);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) {
        std::fprintf(stderr,
                     "meterctl ended with status %d instead of 1 (a meter never answered)\n",
                     WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return false;
    }
    if (wrong || !done()) {
        std::fprintf(stderr,
                     "the run did not reach the silent meters' longest wait as it should\n");
        return false;
    }

    const double pollLimitMs = WireLimitMs(8, 43) + WireLimitMs(8, 87);
    const double liveLimit = 1000.0 / pollLimitMs;
    const double shareLimit = liveLimit / static_cast<double>(c.live.size());
    std::printf(
        "wire limit of a poll (both blocks): %.1f ms, %.3f polls/s; each live meter's "
        "share: %.3f polls/s\n",
        pollLimitMs, liveLimit, shareLimit);
    for (const int a : c.silent) {
        const std::vector<double>& t = silentAttempts[a];
        std::printf("%d's attempts, s apart:", a);
        for (std::size_t i = 1; i < t.size(); ++i) {
            std::printf(" %.2f", t[i] - t[i - 1]);
        }
        std::printf("\n");
    }

    // The cycle: from the attempt after the first longest wait of the silent meter that came
    // to it first, to its next one.
    int first = c.silent.front();
    for (const int a : c.silent) {
        if (silentAttempts[a][kAttemptBeforeLongestWait - 1] <
            silentAttempts[first][kAttemptBeforeLongestWait - 1]) {
            first = a;
        }
    }
    const double from = silentAttempts[first][kAttemptBeforeLongestWait - 1];
    const double to = silentAttempts[first][kAttemptBeforeLongestWait];
    const double start = records.front().time;
    const auto livePolls = [&](int address, double a, double b) {
        int polls = 0;
        for (const Record& r : records) {
            polls += (address == 0 ? silent.count(r.address) == 0 : r.address == address) &&
                             r.time >= a && r.time < b
                         ? 1
                         : 0;
        }
        return polls;
    };
    bool met = true;
    double worstShare = 1e9;
    for (const int address : c.live) {
        const double ratio = livePolls(address, from, to) / (to - from) / shareLimit;
        worstShare = std::min(worstShare, ratio);
        if (c.live.size() <= 3) {
            std::printf("meter %d over the cycle: %.3f polls/s, ratio %.3f\n", address,
                        livePolls(address, from, to) / (to - from), ratio);
        }
    }
    met = met && worstShare >= 0.9;
    std::printf(
        "over one cycle of the longest waits (%.2f s, from %d's attempt %zu): the live "
        "together %.3f polls/s, ratio %.3f; the slowest live meter ratio %.3f (goal >= "
        "0.9)\n",
        to - from, first, kAttemptBeforeLongestWait, livePolls(0, from, to) / (to - from),
        livePolls(0, from, to) / (to - from) / liveLimit, worstShare);
    std::printf(
        "from the first record to that cycle (%.2f s, while the waits grow): the live "
        "together %.3f polls/s, ratio %.3f\n",
        from - start, livePolls(0, start, from) / (from - start),
        livePolls(0, start, from) / (from - start) / liveLimit);

    // Gaps between a live meter's polls; the first round ends with the first poll of the last
    // meter in the list.
    double firstRoundEnd = 0;
    for (const Record& r : records) {
        if (r.address == all.back()) {
            firstRoundEnd = r.time;
            break;
        }
    }
    std::vector<double> gaps;
    double worst = 0;
    double worstLater = 0;
    std::map<int, int> stalls;  // tenths of a second beyond a round -> how many
    std::map<int, double> lastPoll;
    std::vector<std::pair<double, double>> firstMeterGaps;  // end time, gap
    for (const Record& r : records) {
        if (silent.count(r.address) > 0 || r.time >= to) {
            continue;
        }
        if (lastPoll.count(r.address) > 0) {
            const double gap = r.time - lastPoll[r.address];
            gaps.push_back(gap);
            worst = std::max(worst, gap);
            if (lastPoll[r.address] > firstRoundEnd) {
                worstLater = std::max(worstLater, gap);
            }
            if (r.address == c.live.front()) {
                firstMeterGaps.emplace_back(r.time, gap);
            }
        }
        lastPoll[r.address] = r.time;
    }
    const double round = Median(gaps);
    for (const auto& [when, gap] : firstMeterGaps) {
        if (gap - round >= 0.5) {
            ++stalls[static_cast<int>(std::lround((gap - round) * 10.0))];
        }
    }
    const double bound = round + kTimeoutS + 0.1;
    std::printf(
        "live gaps: a round (the median) %.3f s, the worst %.3f s, the worst after the "
        "first round %.3f s (goal <= a round + timeout + 100 ms = %.3f s)\n",
        round, worst, worstLater, bound);
    std::printf(
        "meter %d's stalls (gaps half a second or more beyond a round), to the cycle's "
        "end:",
        c.live.front());
    int stallCount = 0;
    for (auto it = stalls.rbegin(); it != stalls.rend(); ++it) {
        std::printf(" %d x +%.1f s", it->second, it->first / 10.0);
        stallCount += it->second;
    }
    std::printf(" (%d in all)\n", stallCount);
    met = met && worstLater <= bound;
    if (!met) {
        std::printf("goal missed\n");
    }
    std::fflush(stdout);
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sixteen;
    for (int a = 1; a <= 16; ++a) {
        sixteen.push_back(a);
    }
    const std::map<int, Case> cases{{3, {{1, 2, 5}, {9}}}, {16, {sixteen, {20, 21}}}};
    const int only = argc > 1 ? std::atoi(argv[1]) : 0;
    if (only != 0 && cases.count(only) == 0) {
        std::fprintf(stderr, "usage: meters_bench [3|16]\n");
        return 2;
    }
    bool met = true;
    for (const auto& [live, c] : cases) {
        if (only == 0 || only == live) {
            met = RunCase(c) && met;
        }
    }
    return met ? 0 : 1;
}
