// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl assign against metersim: four meters, each joining address 1 two seconds after the
// one before left it (--join-every 2), given 11..14. What the program adds to the engineer's
// time is, for each meter, from its joining to meterctl saying it is done; the two seconds
// between are the engineer's. Next to it the floor of the exchanges a meter takes at 9600
// baud. Prints the figures; asserts no speed, but a run that does not assign the four fails.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMeters = 4;
constexpr double kJoinEverySeconds = 2.0;
constexpr int kBaud = 9600;
constexpr double kTurnaroundMs = 5.0;    // metersim's default
constexpr double kListenAfterMs = 50.0;  // meterctl's wait for a second reply after one

double CharMs() {
    return 11000.0 / kBaud;
}

// One exchange on the wire: request and reply, the meter's turnaround, the frame gap.
double ExchangeMs(int requestBytes, int replyBytes) {
    return (requestBytes + replyBytes) * CharMs() + kTurnaroundMs + 3.5 * CharMs();
}

// A meter's floor: the settings read that finds it alone (and the listen after it), the
// address write and the settings read at the new address.
double MeterFloorMs() {
    return ExchangeMs(8, 43) + 43 * CharMs() + kListenAfterMs + ExchangeMs(8, 8) +
           ExchangeMs(8, 43);
}

struct Child {
    pid_t pid = -1;
    int out = -1;  // its standard output
    int in = -1;   // its standard input, when kept
};

Child Spawn(const std::vector<std::string>& args, bool keepInput) {
    int out[2];
    int in[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0) {
        return {};
    }
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(in[0], STDIN_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    close(in[0]);
    child.out = out[0];
    if (keepInput) {
        child.in = in[1];
    } else {
        close(in[1]);
    }
    return child;
}

// Lines of a child's output, each with when it was read.
struct Lines {
    std::string pending;
    std::vector<std::pair<Clock::time_point, std::string>> lines;

    bool Read(int fd) {
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            lines.emplace_back(Clock::now(), pending.substr(0, end));
            pending.erase(0, end + 1);
        }
        return true;
    }
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main() {
    char home[] = "/tmp/assign-bench-XXXXXX";
    if (mkdtemp(home) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("XDG_DATA_HOME", home, 1);
    Child sim = Spawn({METERSIM_PATH, "--join-every", std::to_string(kJoinEverySeconds),
                       "--join-count", std::to_string(kMeters - 1)},
                      true);
    Lines simLines;
    while (simLines.lines.empty() && simLines.Read(sim.out)) {
    }
    if (simLines.lines.empty()) {
        std::fprintf(stderr, "metersim did not start\n");
        return 1;
    }
    const std::string device = simLines.lines.front().second;
    const Clock::time_point start = Clock::now();
    Child ctl = Spawn({METERCTL_PATH, "assign", "--first-address", "11", "--count",
                       std::to_string(kMeters), "--port", device},
                      false);
    Lines ctlLines;
    bool ctlOpen = true;
    while (ctlOpen) {
        pollfd fds[2] = {{ctl.out, POLLIN, 0}, {sim.out, POLLIN, 0}};
        if (poll(fds, 2, 60000) <= 0) {
            break;
        }
        if (fds[0].revents != 0) {
            ctlOpen = ctlLines.Read(ctl.out);
        }
        if (fds[1].revents != 0) {
            simLines.Read(sim.out);
        }
    }
    int status = 0;
    waitpid(ctl.pid, &status, 0);
    const Clock::time_point end = Clock::now();
    kill(sim.pid, SIGTERM);
    waitpid(sim.pid, nullptr, 0);
    const std::string removal = std::string("rm -rf '") + home + "'";
    [[maybe_unused]] const int removed = std::system(removal.c_str());

    // When each meter joined (the first was there from the start) and when it was done.
    std::vector<Clock::time_point> joined{start};
    for (const auto& [when, text] : simLines.lines) {
        if (text == "joined 1") {
            joined.push_back(when);
        }
    }
    std::vector<Clock::time_point> done;
    for (const auto& [when, text] : ctlLines.lines) {
        if (text.rfind("meter ", 0) == 0 && text.find(": address 1 -> ") != std::string::npos) {
            done.push_back(when);
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        done.size() != static_cast<std::size_t>(kMeters) || joined.size() != done.size()) {
        std::fprintf(stderr, "the run did not assign %d meters (status %d, %zu done, %zu joined)\n",
                     kMeters, WIFEXITED(status) ? WEXITSTATUS(status) : -1, done.size(),
                     joined.size());
        return 1;
    }
    std::printf("assign: %d meters at %d baud, each joining %.1f s after the one before left\n",
                kMeters, kBaud, kJoinEverySeconds);
    std::printf("  %-8s %12s %12s\n", "meter", "program ms", "floor ms");
    double sum = 0;
    double worst = 0;
    for (int i = 0; i < kMeters; ++i) {
        const double ms = Ms(done[i] - joined[i]);
        sum += ms;
        worst = std::max(worst, ms);
        std::printf("  %-8d %12.0f %12.0f\n", i + 1, ms, MeterFloorMs());
    }
    const double total = Ms(end - start);
    const double engineer = (kMeters - 1) * kJoinEverySeconds * 1000.0;
    std::printf("  mean %.0f ms, worst %.0f ms a meter (floor %.0f ms)\n", sum / kMeters, worst,
                MeterFloorMs());
    std::printf(
        "  the whole run %.0f ms: the engineer's %.0f ms, the program's %.0f ms "
        "(%.0f ms a meter, the table at the end included)\n",
        total, engineer, total - engineer, (total - engineer) / kMeters);
    return 0;
}
