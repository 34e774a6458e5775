// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl against metersim at 9600 baud, next to the wire limit: read (and two mbpoll reads
// of the same blocks), the poll rate of watch --interval 0, and a scan of 1..247 with no meter.
// Prints ratios; asserts nothing. `meterctl_bench --no-scan` leaves out the scans (40 s).

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"

namespace {

constexpr int kBaud = 9600;
constexpr double kTurnaroundMs = 5.0;  // metersim's default

// One exchange on the wire: request and reply at 11 bits a character, the meter's
// turnaround, and 3.5 characters of silence.
double WireLimitMs(int requestBytes, int replyBytes) {
    const double charMs = 11000.0 / kBaud;
    return (requestBytes + replyBytes) * charMs + kTurnaroundMs + 3.5 * charMs;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// A metersim process; its device is the first line it prints.
class Metersim {
public:
    explicit Metersim(const std::vector<std::string>& options) {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv{const_cast<char*>(METERSIM_PATH)};
            for (const std::string& option : options) {
                argv.push_back(const_cast<char*>(option.c_str()));
            }
            argv.push_back(nullptr);
            execv(METERSIM_PATH, argv.data());
            _exit(127);
        }
        close(fds[1]);
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
            m_device += c;
        }
        close(fds[0]);
    }
    ~Metersim() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& Device() const { return m_device; }

private:
    pid_t m_pid = -1;
    std::string m_device;
};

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
    Metersim sim({"--baud", std::to_string(kBaud)});
    if (sim.Device().empty()) {
        std::fprintf(stderr, "metersim did not start\n");
        return 1;
    }
    const std::string& dev = sim.Device();
    constexpr int kRuns = 15;

    // read: the settings block (8 + 43 bytes) and the measurement block (8 + 87 bytes).
    const double readLimit = WireLimitMs(8, 43) + WireLimitMs(8, 87);
    std::vector<double> reads;
    for (int i = 0; i < kRuns; ++i) {
        reads.push_back(RunMs({meterctl, "read", "--port", dev}));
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
            pairs.push_back(RunMs(settings) + RunMs(values));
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
    RunMs({meterctl, "watch", "--interval", "0", "--count", std::to_string(kPolls), "--port", dev},
          &records);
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
        const double plain = RunMs({meterctl, "scan", "--port", empty.Device()});
        const double quick = RunMs({meterctl, "scan", "--port", empty.Device(), "--timeout", "40"});
        std::printf(
            "scan 1..247   default timeout %5.1f s (goal <= 30)   --timeout 40 %5.1f s "
            "(goal <= 15)\n",
            plain / 1000.0, quick / 1000.0);
    }
    return 0;
}
