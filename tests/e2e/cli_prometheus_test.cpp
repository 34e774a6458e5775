// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl watch --listen against the simulated meter, read by the real engines: promtool
// checks a scrape, a Prometheus server scrapes it and answers a query; only GET /metrics is
// answered; a port in use ends watch before its first poll.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "format/JsonReader.h"
#include "sim/MeterSimulator.h"
#include "tests/support/CliRun.h"
#include "tests/support/HttpClient.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A socket bound to a port of loopback the system picked; the port stays taken while it lives.
class BoundPort {
public:
    BoundPort() {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&at), size) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&at), &size) == 0) {
            m_port = ntohs(at.sin_port);
        }
        listen(m_fd, 1);
    }
    ~BoundPort() { close(m_fd); }
    BoundPort(const BoundPort&) = delete;
    BoundPort& operator=(const BoundPort&) = delete;
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// A port free a moment ago, for a program that binds it itself.
int FreePort() {
    return BoundPort().Port();
}

std::string Program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder of the test's own, removed at the end.
class TempDir {
public:
    explicit TempDir(const std::string& name)
        : m_path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// meterctl watch --config with the simulated meter, serving /metrics on a free port.
class MetricsOfWatch : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_sim.Start(&error)) << error;
        m_port = FreePort();
        m_config = (m_dir.Path() / "board1.conf").string();
        std::ofstream(m_config) << "# the line of the test\nport=" << m_sim.DevicePath()
                                << "\ninterval=200\nname=board1\nlisten=127.0.0.1:" << m_port
                                << "\n";
        m_watch = std::make_unique<CliProcess>(
            std::vector<std::string>{"watch", "--config", m_config, "--format", "jsonl"});
        m_page = ScrapeUntil("metermonitor_up{meter=\"board1\"} 1\n");
        ASSERT_NE(m_page, "") << "no successful poll on /metrics within the deadline";
    }

    void TearDown() override {
        m_watch->Signal(SIGINT);
        const CliRun run = m_watch->Finish();
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(
            run.err.find("metrics on http://127.0.0.1:" + std::to_string(m_port) + "/metrics"),
            std::string::npos)
            << run.err;
    }

    // The first page that holds `text`, or "" at the deadline.
    std::string ScrapeUntil(const std::string& text) {
        const auto deadline = Clock::now() + 30s;
        while (Clock::now() < deadline) {
            if (const auto res = HttpGet(m_port, "/metrics");
                res && res->status == 200 && res->body.find(text) != std::string::npos) {
                return res->body;
            }
            std::this_thread::sleep_for(50ms);
        }
        return {};
    }

    MeterSimulator m_sim{{MeterIdentity{}}};
    TempDir m_dir{"meterctl-prometheus"};
    std::string m_config;
    int m_port = 0;
    std::unique_ptr<CliProcess> m_watch;
    std::string m_page;
};

TEST_F(MetricsOfWatch, TheScrapePassesPromtool) {
    const std::string promtool = Program("promtool");
    if (promtool.empty()) {
        GTEST_SKIP() << "promtool is not installed (Debian package prometheus)";
    }
    const std::filesystem::path page = m_dir.Path() / "page.txt";
    const std::filesystem::path said = m_dir.Path() / "promtool.txt";
    std::ofstream(page) << m_page;
    const std::string command =
        promtool + " check metrics < " + page.string() + " > " + said.string() + " 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << FileText(said) << m_page;
    EXPECT_EQ(FileText(said), "") << m_page;
    for (const char* series :
         {"metermonitor_voltage_volts{meter=\"board1\",phase=\"a\"} ",
          "metermonitor_active_energy_import_joules_total{meter=\"board1\"} ",
          "metermonitor_poll_failures_total{meter=\"board1\",reason=\"no_reply\"} 0\n",
          "metermonitor_last_success_timestamp_seconds{meter=\"board1\"} "}) {
        EXPECT_NE(m_page.find(series), std::string::npos) << series << "\n" << m_page;
    }
}

TEST_F(MetricsOfWatch, OnlyGetAndHeadOfMetricsAreAnswered) {
    const auto get = HttpGet(m_port, "/metrics");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 200);
    EXPECT_EQ(get->Header("content-type"), "text/plain; version=0.0.4; charset=utf-8");
    const auto head = HttpRequestOnce(m_port, "HEAD", "/metrics");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->body, "");

    struct Refused {
        const char* method;
        const char* path;
        int status;
    };
    const Refused rows[] = {
        {"POST", "/metrics", 405}, {"PUT", "/metrics", 405},   {"DELETE", "/metrics", 405},
        {"GET", "/", 404},         {"GET", "/metrics/x", 404}, {"POST", "/", 404},
        {"GET", "/metricsx", 404},
    };
    for (const Refused& row : rows) {
        std::string request =
            std::string(row.method) + " " + row.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        if (std::string(row.method) != "GET") {
            request += "Content-Type: text/plain\r\nContent-Length: 1\r\n\r\nx";
        } else {
            request += "\r\n";
        }
        HttpConnection client(m_port);
        ASSERT_TRUE(client.Send(request)) << row.method << " " << row.path;
        const auto res = client.Read();
        ASSERT_TRUE(res) << row.method << " " << row.path;
        EXPECT_EQ(res->status, row.status) << row.method << " " << row.path;
        EXPECT_EQ(res->body.find("metermonitor_"), std::string::npos) << row.path;
        if (row.status == 405) {
            EXPECT_EQ(res->Header("allow"), "GET, HEAD");
        }
    }
}

// The query API's answer holds a sample of that meter and phase; its value, or nullopt.
std::optional<double> PhaseVoltage(const std::string& answer, const std::string& meter,
                                   const std::string& phase) {
    const format::JsonRead read = format::ReadJson(answer);
    const format::JsonValue* data = read.value ? read.value->Find("data") : nullptr;
    const format::JsonValue* result = data != nullptr ? data->Find("result") : nullptr;
    if (result == nullptr) {
        return std::nullopt;
    }
    for (const format::JsonValue& sample : result->items) {
        const format::JsonValue* labels = sample.Find("metric");
        const format::JsonValue* value = sample.Find("value");
        if (labels == nullptr || value == nullptr || value->items.size() != 2) {
            continue;
        }
        const format::JsonValue* m = labels->Find("meter");
        const format::JsonValue* p = labels->Find("phase");
        if (m != nullptr && p != nullptr && m->text == meter && p->text == phase) {
            return std::stod(value->items[1].text);
        }
    }
    return std::nullopt;
}

// The Prometheus server, started with a scrape of watch every second.
class PrometheusServer {
public:
    PrometheusServer(const std::string& program, const std::filesystem::path& dir, int metricsPort)
        : m_port(FreePort()), m_log(dir / "prometheus.log") {
        const std::filesystem::path config = dir / "prometheus.yml";
        std::ofstream(config) << "global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n"
                              << "scrape_configs:\n  - job_name: metermonitor\n"
                              << "    static_configs:\n      - targets: ['127.0.0.1:" << metricsPort
                              << "']\n";
        const std::vector<std::string> args{
            program,
            "--config.file=" + config.string(),
            "--storage.tsdb.path=" + (dir / "tsdb").string(),
            "--web.listen-address=127.0.0.1:" + std::to_string(m_port),
        };
        m_pid = fork();
        if (m_pid == 0) {
            const int log = open(m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            std::vector<char*> argv;
            for (const std::string& arg : args) {
                argv.push_back(const_cast<char*>(arg.c_str()));
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~PrometheusServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }
    PrometheusServer(const PrometheusServer&) = delete;
    PrometheusServer& operator=(const PrometheusServer&) = delete;

    int Port() const { return m_port; }
    std::string Log() const { return FileText(m_log); }

private:
    int m_port;
    std::filesystem::path m_log;
    pid_t m_pid = -1;
};

TEST_F(MetricsOfWatch, ARealPrometheusFindsAPhaseVoltage) {
    const std::string program = Program("prometheus");
    if (program.empty()) {
        GTEST_SKIP() << "prometheus is not installed (Debian package prometheus)";
    }
    const PrometheusServer server(program, m_dir.Path(), m_port);
    std::optional<double> volts;
    std::string answer;
    const auto deadline = Clock::now() + 90s;
    while (!volts && Clock::now() < deadline) {
        std::this_thread::sleep_for(250ms);
        if (const auto res =
                HttpGet(server.Port(), "/api/v1/query?query=metermonitor_voltage_volts")) {
            answer = res->body;
            volts = PhaseVoltage(answer, "board1", "a");
        }
    }
    ASSERT_TRUE(volts.has_value()) << "last answer: " << answer << "\nlog:\n" << server.Log();
    // The simulated meter's phases stay near 230 V.
    EXPECT_GT(*volts, 200.0);
    EXPECT_LT(*volts, 260.0);
}

TEST(MetricsPort, APortInUseEndsWatchBeforeItsFirstPoll) {
    MeterSimulator sim({MeterIdentity{}});
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    const BoundPort taken;
    const std::string at = "127.0.0.1:" + std::to_string(taken.Port());
    const CliRun run = Meterctl(
        {"watch", "--port", sim.DevicePath(), "--interval", "100", "--count", "3", "--listen", at});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.err, "meterctl: cannot listen on " + at +
                           ": the port is in use (another program, or another watch, serves it)\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(sim.Heard().empty());
}

}  // namespace
