// SPDX-License-Identifier: GPL-3.0-or-later
// watch --listen's server beside clients that misbehave: the time of a scrape (connect, ask,
// read the page) with no other client, with 8 idle connections, with 8 that send a byte of a
// request every 2 s, and with 500 idle; and the peak resident memory before and after a
// POST of 300 MB sent without waiting. The sink is the one watch uses, fed a poll of the
// simulated meter every 200 ms. Goals: every scrape within 100 ms beside 8 connections,
// within 1 s beside 500, the peak memory up at most 4 MiB; exits with 1 when one is missed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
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
using namespace std::chrono_literals;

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

long PeakKiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

double Ms(Steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Spread {
    double median = 0, p99 = 0, worst = 0;
    int failed = 0;
};

// Scrapes every 100 ms for `span`: how long each took, a scrape that failed counted apart.
Spread Scrapes(int port, Steady::duration span) {
    std::vector<double> took;
    Spread s;
    const auto until = Steady::now() + span;
    while (Steady::now() < until) {
        const auto start = Steady::now();
        const auto page = HttpGet(port, "/metrics", 5s);
        const double ms = Ms(Steady::now() - start);
        if (!page || page->status != 200 ||
            page->body.find("metermonitor_up") == std::string::npos) {
            ++s.failed;
        }
        took.push_back(ms);
        std::this_thread::sleep_for(100ms);
    }
    std::sort(took.begin(), took.end());
    s.median = took[took.size() / 2];
    s.p99 = took[static_cast<std::size_t>(0.99 * static_cast<double>(took.size() - 1))];
    s.worst = took.back();
    return s;
}

}  // namespace

int main() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min<rlim_t>(4096, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);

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
    const cli::ExchangeOutcome settings = cli::ReadSettings(session, o, o.address, o.Retries());
    const cli::ExchangeOutcome values = session.Read(
        o.address, meter::kMeasureBlock, meter::kMeasureRegisters, o.Timeout(), o.Retries());
    const cli::WatchPoll poll = cli::JudgeWatchPoll(settings, values);
    if (!poll.reading) {
        std::fprintf(stderr, "no reading on the fake line\n");
        return 2;
    }
    const cli::ListenAddress at{"127.0.0.1", FreePort()};
    std::string error;
    const auto sink = cli::PrometheusSink::Start(at, &error);
    if (!sink) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::atomic<bool> done{false};
    std::thread feeder([&] {
        while (!done) {
            const auto when = std::chrono::system_clock::now();
            sink->Polled({"board1", 1, when, format::LocalIsoTime(when), &poll});
            std::this_thread::sleep_for(200ms);
        }
    });
    std::this_thread::sleep_for(300ms);

    bool missed = false;
    const auto report = [&](const char* what, const Spread& s, double goalMs) {
        const bool ok = s.failed == 0 && s.worst <= goalMs;
        missed = missed || !ok;
        std::printf(
            "%-40s median %7.2f ms, p99 %7.2f, worst %7.2f, failed %d (goal: all within "
            "%.0f ms) %s\n",
            what, s.median, s.p99, s.worst, s.failed, goalMs, ok ? "" : "MISSED");
    };

    report("a scrape alone", Scrapes(at.port, 5s), 100);
    {
        std::vector<HttpConnection> idle;
        for (int i = 0; i < 8; ++i) {
            idle.emplace_back(at.port);
        }
        report("beside 8 idle connections", Scrapes(at.port, 5s), 100);
    }
    {
        std::vector<HttpConnection> slow;
        for (int i = 0; i < 8; ++i) {
            slow.emplace_back(at.port);
        }
        std::atomic<bool> stop{false};
        std::thread trickle([&] {
            const std::string head = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
            for (std::size_t i = 0; i < head.size() && !stop; ++i) {
                for (HttpConnection& c : slow) {
                    c.SendSome(std::string_view(head).substr(i, 1));
                }
                for (int wait = 0; wait < 20 && !stop; ++wait) {
                    std::this_thread::sleep_for(100ms);
                }
            }
        });
        report("beside 8 sending a byte every 2 s", Scrapes(at.port, 8s), 100);
        stop = true;
        trickle.join();
    }
    {
        std::vector<HttpConnection> idle;
        for (int i = 0; i < 500; ++i) {
            idle.emplace_back(at.port);
        }
        report("beside 500 idle connections", Scrapes(at.port, 5s), 1000);
    }

    const std::string chunk(1 << 20, 'x');
    const long before = PeakKiB();
    HttpConnection post(at.port);
    const std::uint64_t body = 300'000'000;
    post.Send("POST /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
              std::to_string(body) + "\r\n\r\n");
    const auto start = Steady::now();
    std::uint64_t sent = 0;
    while (sent < body && Steady::now() - start < 10s) {
        pollfd fd{post.Fd(), POLLIN, 0};
        if (::poll(&fd, 1, 0) > 0) {
            break;
        }
        const long n = post.SendSome(chunk);
        if (n < 0) {
            break;
        }
        sent += static_cast<std::uint64_t>(n);
    }
    const auto answer = post.Read(5s);
    const double answeredMs = Ms(Steady::now() - start);
    const long growth = PeakKiB() - before;
    const bool flat = answer && answer->status == 413 && growth <= 4096;
    missed = missed || !flat;
    std::printf(
        "POST of 300 MB: answered %d in %.1f ms after %.1f MiB of body; peak memory "
        "%ld KiB before, up %ld KiB (goal: 413, up at most 4096 KiB) %s\n",
        answer ? answer->status : 0, answeredMs, static_cast<double>(sent) / 1048576.0, before,
        growth, flat ? "" : "MISSED");

    done = true;
    feeder.join();
    sink->Finished();
    return missed ? 1 : 0;
}
