// SPDX-License-Identifier: GPL-3.0-or-later
// watch --listen: from the end of a poll to /metrics showing it, 2000 polls of the simulated
// meter on the fake line and virtual clock, each handed to the Prometheus sink as watch hands
// it, then scraped over loopback by a keep-alive client until the page counts that poll.
// Also what handing a poll on costs the poll loop, alone and while a client scrapes without
// pause. Goal: median at most 5 ms; exits with 1 when it is missed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/commands/CommandSupport.h"
#include "cli/options/CliOptions.h"
#include "cli/session/MeterReading.h"
#include "cli/session/MeterSession.h"
#include "cli/sinks/PrometheusSink.h"
#include "format/Time.h"
#include "meter/MeterMap.h"
#include "sim/MeterModel.h"
#include "tests/support/FakeSerialBackend.h"
#include "tests/support/HttpClient.h"
#include "tests/support/MeterLine.h"

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kPolls = 2000;
constexpr double kGoalMs = 5.0;

// A keep-alive client: one connection, opened again when the server has ended it.
class Scraper {
public:
    explicit Scraper(int port) : m_port(port), m_connection(port) {}
    std::optional<HttpReply> Get() {
        static const std::string kRequest = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (m_connection.Send(kRequest)) {
                if (auto reply = m_connection.Read()) {
                    if (reply->Header("connection") == "close") {
                        m_connection = HttpConnection(m_port);
                    }
                    return reply;
                }
            }
            m_connection = HttpConnection(m_port);
        }
        return std::nullopt;
    }

private:
    int m_port;
    HttpConnection m_connection;
};

int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    bind(fd, reinterpret_cast<sockaddr*>(&at), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
    close(fd);
    return ntohs(at.sin_port);
}

double Ms(Steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Spread {
    double median, p95, p99, worst;
};

Spread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) {
        return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
    };
    return {at(0.5), at(0.95), at(0.99), v.back()};
}

// One poll as watch makes it: both blocks, judged.
cli::WatchPoll Poll(const cli::CliOptions& o, cli::MeterSession& session) {
    const cli::ExchangeOutcome settings = cli::ReadSettings(session, o, o.address, o.Retries());
    cli::ExchangeOutcome values;
    if (settings.ok) {
        values = session.Read(o.address, meter::kMeasureBlock, meter::kMeasureRegisters,
                              o.Timeout(), o.Retries());
    }
    return cli::JudgeWatchPoll(settings, values);
}

}  // namespace

int main() {
    VirtualClock clock;
    FakeSerialBackend line(clock);
    MeterModel meter;
    UseMeter(line, &meter);
    cli::MeterSession session(line, clock);
    if (session.Open("/dev/ttyFAKE", 9600, 0)) {
        std::fprintf(stderr, "the fake line did not open\n");
        return 2;
    }
    cli::CliOptions o;
    o.command = cli::Command::Watch;
    const cli::ListenAddress at{"127.0.0.1", FreePort()};
    std::string error;
    const auto sink = cli::PrometheusSink::Start(at, &error);
    if (!sink) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }

    Scraper client(at.port);
    std::vector<double> shown;
    std::vector<double> handed;
    std::vector<double> handedWhileScraped;
    std::atomic<bool> hammer{false};
    std::atomic<bool> done{false};
    std::atomic<long> hammerScrapes{0};
    std::thread scraper([&] {
        Scraper other(at.port);
        while (!done) {
            if (hammer && other.Get()) {
                ++hammerScrapes;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    });
    long failedPolls = 0;
    for (int n = 1; n <= 2 * kPolls; ++n) {
        hammer = n > kPolls;
        const auto when = std::chrono::system_clock::now();
        const cli::WatchPoll poll = Poll(o, session);
        failedPolls += poll.reading ? 0 : 1;
        line.ClearSent();
        meter.Advance(1.0);
        const cli::WatchEvent event{"board1", 1, when, format::LocalIsoTime(when), &poll};
        const auto start = Steady::now();
        sink->Polled(event);
        const auto end = Steady::now();
        (hammer ? handedWhileScraped : handed).push_back(Ms(end - start) * 1000.0);
        if (hammer) {
            continue;
        }
        const std::string counted =
            "metermonitor_polls_total{meter=\"board1\"} " + std::to_string(n) + "\n";
        for (;;) {
            const auto res = client.Get();
            if (res && res->status == 200 && res->body.find(counted) != std::string::npos) {
                break;
            }
        }
        shown.push_back(Ms(Steady::now() - end));
    }
    done = true;
    scraper.join();
    sink->Finished();

    const Spread s = SpreadOf(shown);
    const Spread h = SpreadOf(handed);
    const Spread w = SpreadOf(handedWhileScraped);
    std::printf(
        "poll end to /metrics showing it, %d polls: median %.3f ms, p95 %.3f, p99 %.3f, "
        "worst %.3f (goal: median <= %.1f ms)\n",
        kPolls, s.median, s.p95, s.p99, s.worst, kGoalMs);
    std::printf(
        "a poll handed to the sink: median %.1f us, p99 %.1f, worst %.1f; while %ld "
        "scrapes ran without pause: median %.1f us, p99 %.1f, worst %.1f\n",
        h.median, h.p99, h.worst, hammerScrapes.load(), w.median, w.p99, w.worst);
    if (failedPolls > 0) {
        std::printf("%ld polls failed on the fake line\n", failedPolls);
        return 1;
    }
    return s.median <= kGoalMs ? 0 : 1;
}
