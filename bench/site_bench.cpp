// SPDX-License-Identifier: GPL-3.0-or-later
// A site simulated on one machine: N lines, each a metersim gateway (--tcp, one meter at
// 9600 baud) watched by a meterctl watch of its own, as meterctl-watch@ runs them: a poll a
// second, its CSV on disk, /metrics on a port of its own and every poll to one real mosquitto;
// one real Prometheus scrapes all N. Over the measured window it prints the CPU share of a
// core and the resident memory of each watch (mean and most), of the broker and of
// Prometheus; the broker's messages per second ($SYS); Prometheus' scrape durations; the time
// to scrape all N in turn; and whether every poll's state message reached a subscriber.
// Exits 1 when a state went missing, a record was not delivered, a target was down or a watch
// ended badly.
//
//   site_bench [--lines N] [--seconds S]      (N 10, S 60)

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "format/JsonReader.h"
#include "tests/support/HttpClient.h"
#include "tests/support/MetersimProcess.h"
#include "tests/support/MosquittoBroker.h"

extern char** environ;

namespace {

using Steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kPrometheus = "/usr/bin/prometheus";

// Ctrl-C ends the run early, its processes ended as at the end.
volatile std::sig_atomic_t g_stop = 0;
constexpr int kScrapeSeconds = 5;

// A program of the site, its output to files; ended with SIGINT (SIGKILL if it hangs).
class Child {
public:
    Child(const std::vector<std::string>& args, const std::string& out, const std::string& err) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv;
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() { End(SIGKILL); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return m_pid; }
    // Exit status after the signal; -1 when it had to be killed or died of a signal.
    int End(int signal) {
        if (m_pid <= 0) {
            return -1;
        }
        kill(m_pid, signal);
        int status = 0;
        const auto until = Steady::now() + 20s;
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (Steady::now() > until) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                m_pid = -1;
                return -1;
            }
            std::this_thread::sleep_for(20ms);
        }
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
};

// CPU seconds (user and system) of a process so far.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::size_t paren = text.rfind(')');
    if (paren == std::string::npos) {
        return 0;
    }
    std::istringstream fields(text.substr(paren + 2));
    std::vector<std::string> f;
    for (std::string field; fields >> field;) {
        f.push_back(field);
    }
    if (f.size() < 13) {
        return 0;
    }
    // utime and stime, the 14th and 15th fields of the line
    return (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double StatusMiB(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
        }
    }
    return 0;
}

// The process's proportional share of the memory it maps (shared libraries divided among
// the processes that map them), in MiB.
double PssMiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Pss:", 0) == 0) {
            return std::stod(line.substr(4)) / 1024.0;
        }
    }
    return 0;
}

std::string Encoded(const std::string& query) {
    std::string out;
    for (const unsigned char c : query) {
        if (std::isalnum(c) || c == '_' || c == '-' || c == '.') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// The value of a Prometheus query with one result (a sum, a max), or -1.
double Query(int port, const std::string& query) {
    const auto reply = HttpGet(port, "/api/v1/query?query=" + Encoded(query), 10s);
    if (!reply || reply->status != 200) {
        return -1;
    }
    const format::JsonRead read = format::ReadJson(reply->body);
    const format::JsonValue* data = read.value ? read.value->Find("data") : nullptr;
    const format::JsonValue* result = data != nullptr ? data->Find("result") : nullptr;
    if (result == nullptr || result->items.empty()) {
        return -1;
    }
    const format::JsonValue* value = result->items[0].Find("value");
    return value != nullptr && value->items.size() == 2 ? std::stod(value->items[1].text) : -1;
}

std::string Arg(int argc, char** argv, const std::string& name, const std::string& fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == name) {
            return argv[i + 1];
        }
    }
    return fallback;
}

struct Spread {
    double mean = 0, most = 0;
};

Spread SpreadOf(const std::vector<double>& v) {
    Spread s;
    for (const double x : v) {
        s.mean += x / static_cast<double>(v.size());
        s.most = std::max(s.most, x);
    }
    return s;
}

long LastNumber(MqttSubscriber& sub, const std::string& topic) {
    const std::vector<ReceivedMessage> said = sub.On(topic);
    return said.empty() ? -1 : std::stol(said.back().payload);
}

}  // namespace

int main(int argc, char** argv) {
    const int lines = std::stoi(Arg(argc, argv, "--lines", "10"));
    const int seconds = std::stoi(Arg(argc, argv, "--seconds", "60"));
    if (!HaveMosquitto() || access(kPrometheus, X_OK) != 0) {
        std::printf(
            "skipped: mosquitto or prometheus is missing (Debian packages mosquitto, "
            "prometheus)\n");
        return 0;
    }
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min<rlim_t>(4096, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
    TempFolder dir;
    struct sigaction stop {};
    stop.sa_handler = [](int) { g_stop = 1; };
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);

    MosquittoBroker broker([](int port) {
        return "listener " + std::to_string(port) +
               " 127.0.0.1\nallow_anonymous true\nsys_interval 1\nmax_queued_messages 0\n";
    });
    if (!broker.Start()) {
        std::printf("mosquitto did not start\n");
        return 1;
    }
    MqttSubscriber states(broker.Port(), "metermonitor/+/state");
    MqttSubscriber sys(broker.Port(), "$SYS/broker/messages/#");
    if (!states.WaitSubscribed() || !sys.WaitSubscribed()) {
        std::printf("the subscribers did not get in\n");
        return 1;
    }

    // metersim says what it simulates on stderr; the bench's own output stays readable.
    const int stderrKept = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    close(null);
    std::vector<std::unique_ptr<Metersim>> gateways;
    std::vector<std::unique_ptr<Child>> watches;
    std::vector<int> metricsPorts;
    std::vector<std::string> names;
    for (int i = 0; i < lines; ++i) {
        gateways.push_back(std::make_unique<Metersim>(std::vector<std::string>{"--tcp", "0"}));
        const std::string gateway = gateways.back()->FirstLine();
        if (gateway.rfind("rtu+tcp://", 0) != 0) {
            std::printf("metersim %d did not start: %s\n", i, gateway.c_str());
            return 1;
        }
        names.push_back("line" + std::to_string(i + 1));
        metricsPorts.push_back(FreePort());
        const std::string base = dir.File(names.back());
        watches.push_back(std::make_unique<Child>(
            std::vector<std::string>{METERCTL_PATH, "watch", "--port", gateway, "--interval",
                                     "1000", "--name", names.back(), "--listen",
                                     "127.0.0.1:" + std::to_string(metricsPorts.back()), "--mqtt",
                                     "mqtt://127.0.0.1:" + std::to_string(broker.Port()),
                                     "--output", base + ".csv"},
            "/dev/null", base + ".err"));
    }

    dup2(stderrKept, STDERR_FILENO);
    close(stderrKept);

    const int promPort = FreePort();
    {
        std::ofstream config(dir.File("prometheus.yml"));
        config << "global:\n  scrape_interval: " << kScrapeSeconds
               << "s\n  scrape_timeout: " << kScrapeSeconds
               << "s\nscrape_configs:\n  - job_name: site\n"
               << "    static_configs:\n      - targets: [";
        for (std::size_t i = 0; i < metricsPorts.size(); ++i) {
            config << (i ? ", " : "") << "'127.0.0.1:" << metricsPorts[i] << "'";
        }
        config << "]\n";
    }
    Child prometheus({kPrometheus, "--config.file=" + dir.File("prometheus.yml"),
                      "--storage.tsdb.path=" + dir.File("tsdb"),
                      "--web.listen-address=127.0.0.1:" + std::to_string(promPort)},
                     dir.File("prometheus.out"), dir.File("prometheus.err"));

    // Every line polled and on the broker, every target up, before the window opens.
    const auto ready = [&] {
        const std::vector<ReceivedMessage> soFar = states.Messages();
        for (const std::string& name : names) {
            if (CountOn(soFar, "metermonitor/" + name + "/state") == 0) {
                return false;
            }
        }
        return Query(promPort, "count(up{job=\"site\"} == 1)") == lines;
    };
    const auto readyBy = Steady::now() + 90s;
    while (!ready()) {
        if (Steady::now() > readyBy || g_stop) {
            std::printf("the site did not come up within 90 s\n");
            return 1;
        }
        std::this_thread::sleep_for(500ms);
    }

    std::vector<double> cpuStart;
    for (const auto& w : watches) {
        cpuStart.push_back(CpuSeconds(w->Pid()));
    }
    const double brokerCpuStart = CpuSeconds(broker.Pid());
    const double promCpuStart = CpuSeconds(prometheus.Pid());
    const long receivedStart = LastNumber(sys, "$SYS/broker/messages/received");
    const long sentStart = LastNumber(sys, "$SYS/broker/messages/sent");
    const auto windowStart = Steady::now();

    // Meanwhile, the bench scrapes all N in turn every few seconds.
    std::vector<double> rounds;
    while (Steady::now() - windowStart < std::chrono::seconds(seconds) && !g_stop) {
        const auto start = Steady::now();
        bool all = true;
        for (const int port : metricsPorts) {
            const auto page = HttpGet(port, "/metrics", 5s);
            all = all && page && page->status == 200;
        }
        if (all) {
            rounds.push_back(
                std::chrono::duration<double, std::milli>(Steady::now() - start).count());
        }
        for (int wait = 0; wait < 30 && !g_stop; ++wait) {
            std::this_thread::sleep_for(100ms);
        }
    }

    const double window = std::chrono::duration<double>(Steady::now() - windowStart).count();
    std::vector<double> cpu;
    std::vector<double> rss;
    std::vector<double> peak;
    std::vector<double> pss;
    for (std::size_t i = 0; i < watches.size(); ++i) {
        cpu.push_back(100.0 * (CpuSeconds(watches[i]->Pid()) - cpuStart[i]) / window);
        rss.push_back(StatusMiB(watches[i]->Pid(), "VmRSS"));
        peak.push_back(StatusMiB(watches[i]->Pid(), "VmHWM"));
        pss.push_back(PssMiB(watches[i]->Pid()));
    }
    const double brokerCpu = 100.0 * (CpuSeconds(broker.Pid()) - brokerCpuStart) / window;
    const double promCpu = 100.0 * (CpuSeconds(prometheus.Pid()) - promCpuStart) / window;
    const double brokerRss = StatusMiB(broker.Pid(), "VmRSS");
    const double promRss = StatusMiB(prometheus.Pid(), "VmRSS");
    const long receivedEnd = LastNumber(sys, "$SYS/broker/messages/received");
    const long sentEnd = LastNumber(sys, "$SYS/broker/messages/sent");
    const std::string range = "[" + std::to_string(seconds) + "s]";
    const double scrapeMean =
        Query(promPort, "avg(avg_over_time(scrape_duration_seconds{job=\"site\"}" + range + "))");
    const double scrapeMost =
        Query(promPort, "max(max_over_time(scrape_duration_seconds{job=\"site\"}" + range + "))");
    const double up = Query(promPort, "count(up{job=\"site\"} == 1)");
    const double samples = Query(promPort, "sum(scrape_samples_scraped{job=\"site\"})");

    // The end: every watch stopped as the service is, its summary read, its records counted
    // against the states that arrived.
    bool wrong = up != lines;
    long written = 0;
    long arrived = 0;
    long notDelivered = 0;
    for (std::size_t i = 0; i < watches.size(); ++i) {
        const int status = watches[i]->End(SIGTERM);
        const std::string base = dir.File(names[i]);
        std::ifstream err(base + ".err");
        const std::string said((std::istreambuf_iterator<char>(err)), {});
        if (status != 0 || said.find(" 0 dropped, 0 not delivered") == std::string::npos) {
            std::printf("%s ended with %d:\n%s", names[i].c_str(), status, said.c_str());
            wrong = true;
            ++notDelivered;
        }
        std::set<std::string> times;
        std::ifstream csv(base + ".csv");
        std::string line;
        std::getline(csv, line);
        while (std::getline(csv, line)) {
            times.insert(line.substr(0, line.find(',')));
        }
        written += static_cast<long>(times.size());
        for (const ReceivedMessage& m : states.On("metermonitor/" + names[i] + "/state")) {
            const std::size_t at = m.payload.find("\"time\": \"");
            if (at != std::string::npos &&
                times.erase(m.payload.substr(at + 9, m.payload.find('"', at + 9) - at - 9)) > 0) {
                ++arrived;
            }
        }
    }
    const Spread c = SpreadOf(cpu);
    const Spread r = SpreadOf(rss);
    const Spread p = SpreadOf(peak);
    const Spread share = SpreadOf(pss);
    const Spread round = SpreadOf(rounds);
    std::printf(
        "a site of %d lines, %.0f s measured: a poll a second on each, Prometheus "
        "scraping every %d s\n",
        lines, window, kScrapeSeconds);
    std::printf(
        "meterctl watch, each: CPU %.2f %% of a core (most %.2f), resident %.1f MiB "
        "(most %.1f), peak %.1f MiB (most %.1f), its share with the libraries divided among "
        "the processes (PSS) %.1f MiB (most %.1f)\n",
        c.mean, c.most, r.mean, r.most, p.mean, p.most, share.mean, share.most);
    std::printf(
        "mosquitto: CPU %.2f %%, resident %.1f MiB; %.0f messages/s received, %.0f/s "
        "sent\n",
        brokerCpu, brokerRss, static_cast<double>(receivedEnd - receivedStart) / window,
        static_cast<double>(sentEnd - sentStart) / window);
    std::printf(
        "prometheus: CPU %.2f %%, resident %.1f MiB; %.0f of %d targets up, %.0f samples "
        "a round; scrape duration mean %.2f ms, most %.2f ms\n",
        promCpu, promRss, up, lines, samples, scrapeMean * 1000.0, scrapeMost * 1000.0);
    std::printf("all %d scraped in turn by the bench: mean %.1f ms, most %.1f ms (%zu rounds)\n",
                lines, round.mean, round.most, rounds.size());
    std::printf(
        "state messages: %ld polls written, %ld arrived, %ld missing; %ld watches with "
        "records not delivered\n",
        written, arrived, written - arrived, notDelivered);
    prometheus.End(SIGTERM);
    return wrong || written != arrived || written == 0 ? 1 : 0;
}
