// SPDX-License-Identifier: GPL-3.0-or-later
// watch --listen against clients that misbehave, over loopback: bodies far beyond what a
// scrape needs (with and without Expect), idle and slow connections by the handful and by the
// hundred, pipelined requests, bad lengths and garbage. Throughout, a scrape answers within
// its bound, meterctl's peak memory stays where it was, and the polls keep their period. The
// bounds are loose for a loaded machine; metrics_abuse_bench measures the tight ones.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sim/MeterSimulator.h"
#include "tests/support/CliRun.h"
#include "tests/support/FileText.h"
#include "tests/support/HttpClient.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

constexpr int kIntervalMs = 200;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// Peak memory may grow this much over the whole abuse: buffers, never a body. Under
// AddressSanitizer freed blocks wait in its quarantine, still resident, so there the bound
// only tells a body read whole from none.
constexpr long kFlatKiB = (kAddressSanitizer ? 32 : 5) * 1024;
// The longest gap between two polls' starts while the server is abused (the interval 200 ms).
constexpr long kLongestGapMs = 1000;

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

// A field of /proc/PID/status in KiB ("VmHWM", the peak resident memory); -1 when missing.
long StatusKiB(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

// Milliseconds of the day of a record's time ("2025-03-07T14:05:09.015+01:00").
long DayMs(const std::string& time) {
    if (time.size() < 23) {
        return -1;
    }
    return ((std::stol(time.substr(11, 2)) * 60 + std::stol(time.substr(14, 2))) * 60 +
            std::stol(time.substr(17, 2))) *
               1000 +
           std::stol(time.substr(20, 3));
}

// Enough descriptors for hundreds of the test's own connections.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 4096) {
        limit.rlim_cur = std::min<rlim_t>(4096, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

class AbusedMetrics : public ::testing::Test {
protected:
    void SetUp() override {
        RaiseDescriptorLimit();
        std::string error;
        ASSERT_TRUE(m_sim.Start(&error)) << error;
        m_port = FreePort();
        m_records = testing::TempDir() + "abuse-" + std::to_string(getpid()) + ".csv";
        std::filesystem::remove(m_records);
        m_watch = std::make_unique<CliProcess>(std::vector<std::string>{
            "watch", "--port", m_sim.DevicePath(), "--baud", "19200", "--interval",
            std::to_string(kIntervalMs), "--name", "board1", "--listen",
            "127.0.0.1:" + std::to_string(m_port), "--output", m_records});
        ASSERT_TRUE(WaitFor([&] {
            const auto page = HttpGet(m_port, "/metrics", 1s);
            return page &&
                   page->body.find("metermonitor_up{meter=\"board1\"} 1\n") != std::string::npos;
        })) << "no successful poll on /metrics";
        m_peakAtStart = StatusKiB(m_watch->Pid(), "VmHWM");
        ASSERT_GT(m_peakAtStart, 0);
        m_started = Clock::now();
    }

    void TearDown() override {
        if (!m_watch) {
            return;
        }
        const auto ran = Clock::now() - m_started;
        EXPECT_LE(StatusKiB(m_watch->Pid(), "VmHWM") - m_peakAtStart, kFlatKiB)
            << "peak memory at the start: " << m_peakAtStart << " KiB";
        m_watch->Signal(SIGINT);
        const CliRun run = m_watch->Finish();
        EXPECT_EQ(run.status, 0) << run.err;
        // The polls kept their period while the server was abused.
        const std::vector<std::string> lines = Lines(FileText(m_records));
        long last = -1;
        long longest = 0;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const long at = DayMs(lines[i].substr(0, lines[i].find(',')));
            if (last >= 0 && at >= last) {
                longest = std::max(longest, at - last);
            }
            last = at;
        }
        EXPECT_LE(longest, kLongestGapMs) << "the longest gap between polls";
        const auto expected = std::chrono::duration_cast<Ms>(ran).count() / kIntervalMs;
        EXPECT_GE(static_cast<long>(lines.size()) - 1, expected / 2)
            << "polls in " << std::chrono::duration_cast<Ms>(ran).count() << " ms";
        std::filesystem::remove(m_records);
    }

    // A scrape on a connection of its own: the page within `bound`, or a failure saying how
    // long it took.
    void ScrapeWithin(Ms bound, const std::string& while_) {
        const auto start = Clock::now();
        const auto page = HttpGet(m_port, "/metrics", std::max(bound, Ms(5000)));
        const auto took = std::chrono::duration_cast<Ms>(Clock::now() - start);
        ASSERT_TRUE(page) << while_ << ": no answer in " << took.count() << " ms";
        EXPECT_EQ(page->status, 200) << while_;
        EXPECT_NE(page->body.find("metermonitor_polls_total{meter=\"board1\"}"), std::string::npos)
            << while_;
        EXPECT_LE(took.count(), bound.count())
            << while_ << ": a scrape took " << took.count() << " ms";
    }

    // Scrapes every quarter second for `span`, each within `bound`.
    void KeepScraping(Clock::duration span, Ms bound, const std::string& while_) {
        const auto until = Clock::now() + span;
        int scrapes = 0;
        while (Clock::now() < until && scrapes < 100) {
            ScrapeWithin(bound, while_);
            ++scrapes;
            std::this_thread::sleep_for(250ms);
        }
    }

    std::vector<HttpConnection> Open(int count) {
        std::vector<HttpConnection> out;
        for (int i = 0; i < count; ++i) {
            out.emplace_back(m_port);
            EXPECT_TRUE(out.back().Connected()) << "connection " << i;
        }
        return out;
    }

    MeterSimulator m_sim{MeterIdentity{1, 19200, 0}};
    int m_port = 0;
    std::string m_records;
    std::unique_ptr<CliProcess> m_watch;
    long m_peakAtStart = 0;
    Clock::time_point m_started;
};

const std::string kHost = "Host: 127.0.0.1\r\n";

TEST_F(AbusedMetrics, BodiesAreRefusedBeforeTheyAreRead) {
    constexpr std::uint64_t kBody = 300'000'000;
    const struct {
        const char* what;
        std::string head;
        bool sendBody;  // send the body anyway, without waiting for the answer
        int status;
    } rows[] = {
        {"300 MB with Expect: 100-continue",
         "POST /metrics HTTP/1.1\r\n" + kHost + "Content-Length: " + std::to_string(kBody) +
             "\r\nExpect: 100-continue\r\n\r\n",
         false, 417},
        {"300 MB sent at once",
         "POST /metrics HTTP/1.1\r\n" + kHost + "Content-Length: " + std::to_string(kBody) +
             "\r\n\r\n",
         true, 413},
        {"300 MB to another path",
         "PUT /upload HTTP/1.1\r\n" + kHost + "Content-Length: " + std::to_string(kBody) +
             "\r\n\r\n",
         true, 413},
        {"chunks without end",
         "POST /metrics HTTP/1.1\r\n" + kHost + "Transfer-Encoding: chunked\r\n\r\n", true, 411},
    };
    const std::string chunk(1 << 20, 'x');
    for (const auto& row : rows) {
        HttpConnection client(m_port);
        ASSERT_TRUE(client.Send(row.head)) << row.what;
        std::uint64_t sent = 0;
        if (row.sendBody) {
            // As fast as the server takes it, until it answers or stops taking it.
            const auto until = Clock::now() + 10s;
            while (sent < kBody && Clock::now() < until) {
                pollfd fd{client.Fd(), POLLIN, 0};
                if (poll(&fd, 1, 0) > 0) {
                    break;
                }
                const long n = client.SendSome(chunk);
                if (n < 0) {
                    break;
                }
                sent += static_cast<std::uint64_t>(n);
                if (n == 0) {
                    poll(&fd, 1, 10);
                }
            }
        }
        const auto answer = client.Read(5s);
        ASSERT_TRUE(answer) << row.what << ": no answer after " << sent << " bytes of body";
        EXPECT_EQ(answer->status, row.status) << row.what;
        EXPECT_EQ(answer->Header("connection"), "close") << row.what;
        EXPECT_TRUE(client.EndsWithin(5s)) << row.what;
        EXPECT_LT(sent, kBody / 10) << row.what << ": the server went on taking the body";
        ScrapeWithin(1000ms, row.what);
        EXPECT_LE(StatusKiB(m_watch->Pid(), "VmHWM") - m_peakAtStart, kFlatKiB) << row.what;
    }
}

TEST_F(AbusedMetrics, ScrapesAnswerBesideIdleAndSlowConnections) {
    const struct {
        const char* what;
        int connections;
        bool slow;  // each sends a byte of a request head every 2 s
        Ms bound;
    } rows[] = {
        {"8 idle connections", 8, false, 1000ms},
        {"8 connections sending a byte every 2 s", 8, true, 1000ms},
        {"500 idle connections", 500, false, 2000ms},
        {"700 idle connections, past the server's 512", 700, false, 2000ms},
    };
    const std::string head =
        "GET /metrics HTTP/1.1\r\n" + kHost + "X-Slow: " + std::string(64, 'z') + "\r\n\r\n";
    for (const auto& row : rows) {
        std::vector<HttpConnection> held = Open(row.connections);
        std::atomic<bool> done{false};
        std::thread trickle;
        if (row.slow) {
            trickle = std::thread([&] {
                for (std::size_t i = 0; i < head.size() && !done; ++i) {
                    for (HttpConnection& c : held) {
                        c.SendSome(std::string_view(head).substr(i, 1));
                    }
                    for (int wait = 0; wait < 20 && !done; ++wait) {
                        std::this_thread::sleep_for(100ms);
                    }
                }
            });
        }
        KeepScraping(5s, row.bound, row.what);
        done = true;
        if (trickle.joinable()) {
            trickle.join();
        }
    }
}

TEST_F(AbusedMetrics, ARequestThatDoesNotComeWholeInTimeIsEnded) {
    HttpConnection idle(m_port);
    HttpConnection slow(m_port);
    ASSERT_TRUE(slow.Send("GET /metrics HTTP/1.1\r\n"));
    const auto start = Clock::now();
    bool slowEnded = false;
    std::string answer;
    // A byte every 2 s would keep a per-read timeout happy for ever; the deadline is the
    // request's (10 s).
    for (int i = 0; i < 15 && !slowEnded; ++i) {
        if (slow.SendSome("X") < 0) {
            break;
        }
        pollfd fd{slow.Fd(), POLLIN, 0};
        if (poll(&fd, 1, 2000) > 0) {
            const auto reply = slow.Read(2s);
            if (reply) {
                answer = std::to_string(reply->status);
            }
            slowEnded = slow.EndsWithin(2s);
        }
    }
    const auto took = std::chrono::duration_cast<Ms>(Clock::now() - start).count();
    EXPECT_TRUE(slowEnded) << "still open after " << took << " ms";
    EXPECT_EQ(answer, "408");
    EXPECT_GE(took, 8000);
    EXPECT_LE(took, 25000);
    EXPECT_TRUE(idle.EndsWithin(5s)) << "an idle connection outlived the deadline";
    ScrapeWithin(1000ms, "after the deadlines");
}

TEST_F(AbusedMetrics, PipelinedRequestsAreAllAnsweredInOrder) {
    const std::string get = "GET /metrics HTTP/1.1\r\n" + kHost + "\r\n";
    HttpConnection client(m_port);
    ASSERT_TRUE(client.Send(get + get + "HEAD /metrics HTTP/1.1\r\n" + kHost + "\r\n" +
                            "GET /other HTTP/1.1\r\n" + kHost + "\r\n" + get));
    const struct {
        int status;
        bool head;
    } expected[] = {{200, false}, {200, false}, {200, true}, {404, false}, {200, false}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto reply = client.Read(5s, expected[i].head);
        ASSERT_TRUE(reply) << "answer " << i;
        EXPECT_EQ(reply->status, expected[i].status) << "answer " << i;
        EXPECT_EQ(reply->body.find("metermonitor_up") != std::string::npos,
                  expected[i].status == 200 && !expected[i].head)
            << "answer " << i;
    }
    // Still open for the next one.
    ASSERT_TRUE(client.Send(get));
    const auto more = client.Read(5s);
    ASSERT_TRUE(more);
    EXPECT_EQ(more->status, 200);

    // A request with a body ends its connection after its answer: what follows the body is
    // never taken for a request.
    HttpConnection withBody(m_port);
    ASSERT_TRUE(withBody.Send("POST /metrics HTTP/1.1\r\n" + kHost + "Content-Length: " +
                              std::to_string(get.size()) + "\r\n\r\n" + get + get));
    const auto refused = withBody.Read(5s);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 405);
    EXPECT_FALSE(withBody.Read(2s)) << "an answer to a request hidden in a body";
    EXPECT_TRUE(withBody.EndsWithin(5s));

    // A client that sends hundreds of requests and reads nothing holds one answer, not all.
    HttpConnection deaf(m_port);
    std::string many;
    for (int i = 0; i < 300; ++i) {
        many += get;
    }
    deaf.SendSome(many);
    KeepScraping(2s, 1000ms, "beside a client that reads nothing");
}

TEST_F(AbusedMetrics, BadLengthsAndGarbageAreRefusedAndTheConnectionEnded) {
    const std::string big(9000, 'a');
    const struct {
        const char* what;
        std::string bytes;
        int status;
    } rows[] = {
        {"a length in words", "POST /metrics HTTP/1.1\r\nContent-Length: ten\r\n\r\n", 400},
        {"a negative length", "POST /metrics HTTP/1.1\r\nContent-Length: -5\r\n\r\n", 400},
        {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 9\r\n\r\n", 400},
        {"a length and chunks",
         "POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"a length past 64 bits",
         "POST /metrics HTTP/1.1\r\nContent-Length: 18446744073709551617\r\n\r\n", 413},
        {"a TLS hello", std::string("\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03", 11), 400},
        {"a request line of 9000 bytes", "GET /" + big, 431},
        {"a field of 9000 bytes", "GET /metrics HTTP/1.1\r\nX-Big: " + big + "\r\n\r\n", 431},
        {"HTTP/2 in plain words", "GET /metrics HTTP/2.0\r\n\r\n", 505},
        {"a line of garbage", "this is not HTTP\r\n\r\n", 400},
    };
    for (const auto& row : rows) {
        HttpConnection client(m_port);
        client.SendSome(row.bytes);
        const auto reply = client.Read(5s);
        ASSERT_TRUE(reply) << row.what;
        EXPECT_EQ(reply->status, row.status) << row.what;
        EXPECT_TRUE(client.EndsWithin(5s)) << row.what;
    }
    ScrapeWithin(1000ms, "after the garbage");
}

}  // namespace
