// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sinks/MetricsServer.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <thread>
#include <vector>

#include "cli/sinks/HttpRequest.h"

namespace cli {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kContentType = "text/plain; version=0.0.4; charset=utf-8";

// A request must come whole within this of the connection's start or of the last answer; an
// answer must be sent within it too. Prometheus sends its request at once.
constexpr milliseconds kRequestDeadline{10000};
// After an answer that ends the connection, what the client still sends (the body it was
// told not to send) is read and dropped for this long, so that it reads the answer rather
// than a reset.
constexpr milliseconds kLinger{1000};
constexpr std::size_t kLingerBytes = 4 << 20;
// Beyond this many connections the one idle longest gives way to a new one: a scraper always
// gets in, and the descriptors stay well within the usual limit of 1024.
constexpr std::size_t kMaxConnections = 512;
constexpr std::size_t kReadChunk = 16384;

struct Connection {
    int fd = -1;
    std::string in;   // received and not yet answered; never more than a head
    std::string out;  // the answer being sent
    std::size_t sent = 0;
    bool closeAfter = false;  // the answer being sent ends the connection
    bool lingering = false;   // answered and shut for writing: dropping what still comes
    bool peerDone = false;    // the client sent its end
    std::size_t dropped = 0;  // bytes read and dropped while lingering
    Clock::time_point deadline;
    Clock::time_point lastHeard;
};

void ReuseAddressOnly(int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// What keeps `at` from being listened on, in words.
std::string WhyNot(const ListenAddress& at, int error) {
    const std::string where = "cannot listen on " + ListenAddressText(at) + ": ";
    switch (error) {
        case EADDRINUSE:
            return where + "the port is in use (another program, or another watch, serves it)";
        case EADDRNOTAVAIL:
            return where + at.host + " is not an address of this computer";
        case EACCES:
            return where + "a port below 1024 needs privileges; take one above";
        default:
            return where + std::strerror(error);
    }
}

}  // namespace

struct MetricsServer::Impl {
    Render render;
    int listener = -1;
    int wake = -1;
    std::thread thread;
    std::list<Connection> connections;
    Clock::time_point acceptPausedUntil;

    ~Impl() {
        CloseAll();
        if (wake >= 0) {
            close(wake);
        }
    }
    void CloseAll() {
        for (Connection& c : connections) {
            close(c.fd);
        }
        connections.clear();
        if (listener >= 0) {
            close(listener);
            listener = -1;
        }
    }

    void Run();
    void Accept(Clock::time_point now);
    void Read(Connection& c, Clock::time_point now);
    void Answer(Connection& c, Clock::time_point now);
    void Write(Connection& c, Clock::time_point now);
    void Expire(Connection& c, Clock::time_point now);
    void Evict();
    static bool Done(const Connection& c) { return c.fd < 0; }
    static void Close(Connection& c) {
        close(c.fd);
        c.fd = -1;
    }
};

void MetricsServer::Impl::Evict() {
    Connection* oldest = nullptr;
    for (Connection& c : connections) {
        if (!Done(c) && (oldest == nullptr || c.lastHeard < oldest->lastHeard)) {
            oldest = &c;
        }
    }
    if (oldest != nullptr) {
        Close(*oldest);
    }
}

void MetricsServer::Impl::Accept(Clock::time_point now) {
    // A bounded batch per turn, so the connections already open are served in between.
    for (int i = 0; i < 64; ++i) {
        const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if ((errno == EMFILE || errno == ENFILE) && !connections.empty()) {
                Evict();  // the process is out of descriptors: the longest idle gives way
                connections.remove_if(Done);
                continue;
            }
            if (errno == EMFILE || errno == ENFILE) {
                acceptPausedUntil = now + milliseconds(100);  // none of ours to give way
            }
            return;  // EAGAIN, or a connection that went before it was taken
        }
        if (connections.size() >= kMaxConnections) {
            Evict();
            connections.remove_if(Done);
        }
        // The answer goes out in one write; nothing is held back waiting for an ACK.
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        Connection& c = connections.emplace_back();
        c.fd = fd;
        c.deadline = now + kRequestDeadline;
        c.lastHeard = now;
    }
}

void MetricsServer::Impl::Read(Connection& c, Clock::time_point now) {
    char chunk[kReadChunk];
    // Only a head is kept: at most enough to reach its limit is taken.
    const std::size_t room =
        c.lingering ? sizeof chunk : std::min(sizeof chunk, kHttpHeadLimit - c.in.size());
    const ssize_t n = recv(c.fd, chunk, room, 0);
    if (n < 0) {
        if (errno != EAGAIN && errno != EINTR) {
            Close(c);
        }
        return;
    }
    if (n == 0) {
        // Requests that came before the end are still answered.
        c.peerDone = true;
        return;
    }
    c.lastHeard = now;
    if (c.lingering) {
        c.dropped += static_cast<std::size_t>(n);
        if (c.dropped > kLingerBytes) {
            Close(c);
        }
    } else {
        c.in.append(chunk, static_cast<std::size_t>(n));
    }
}

void MetricsServer::Impl::Answer(Connection& c, Clock::time_point now) {
    if (!c.out.empty() || c.closeAfter || c.in.empty()) {
        return;
    }
    const HttpVerdict verdict = JudgeHttpRequest(c.in);
    if (!verdict.complete) {
        return;
    }
    c.out = HttpAnswer(verdict, verdict.status == 200 ? render() : std::string(), kContentType);
    c.sent = 0;
    c.closeAfter = !verdict.keepAlive;
    c.in.erase(0, c.closeAfter ? c.in.size() : verdict.headLength);
    c.deadline = now + kRequestDeadline;
}

void MetricsServer::Impl::Write(Connection& c, Clock::time_point now) {
    while (c.sent < c.out.size()) {
        const ssize_t n =
            send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                return;
            }
            Close(c);
            return;
        }
        c.sent += static_cast<std::size_t>(n);
    }
    c.out.clear();
    c.out.shrink_to_fit();
    c.sent = 0;
    if (c.closeAfter) {
        shutdown(c.fd, SHUT_WR);
        c.lingering = true;
        c.deadline = now + kLinger;
    } else {
        c.deadline = now + kRequestDeadline;
    }
}

void MetricsServer::Impl::Expire(Connection& c, Clock::time_point now) {
    if (now < c.deadline) {
        return;
    }
    if (!c.lingering && c.out.empty() && !c.in.empty()) {
        // Part of a request came, the rest did not: say so, as far as the socket takes it.
        HttpVerdict late;
        late.status = 408;
        const std::string answer = HttpAnswer(late, {}, kContentType);
        [[maybe_unused]] const ssize_t n =
            send(c.fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    Close(c);
}

void MetricsServer::Impl::Run() {
    std::vector<pollfd> fds;
    std::vector<Connection*> polled;
    for (;;) {
        const Clock::time_point turn = Clock::now();
        Clock::time_point soonest = turn + milliseconds(1000);
        const bool accepting = turn >= acceptPausedUntil;
        fds.assign({{wake, POLLIN, 0}, {listener, static_cast<short>(accepting ? POLLIN : 0), 0}});
        if (!accepting) {
            soonest = std::min(soonest, acceptPausedUntil);
        }
        polled.clear();
        for (Connection& c : connections) {
            short events = 0;
            // Nothing more is read while an answer waits to go: a client that sends without
            // reading is held to one head and one answer.
            if (!c.peerDone &&
                (c.lingering || (c.out.empty() && !c.closeAfter && c.in.size() < kHttpHeadLimit))) {
                events |= POLLIN;
            }
            if (!c.out.empty()) {
                events |= POLLOUT;
            }
            fds.push_back({c.fd, events, 0});
            polled.push_back(&c);
            soonest = std::min(soonest, c.deadline);
        }
        const long long wait =
            std::chrono::duration_cast<milliseconds>(soonest - Clock::now()).count() + 1;
        if (poll(fds.data(), fds.size(), static_cast<int>(std::max(wait, 0LL))) < 0 &&
            errno != EINTR) {
            return;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            return;  // Stop
        }
        const Clock::time_point now = Clock::now();
        for (std::size_t i = 0; i < polled.size(); ++i) {
            Connection& c = *polled[i];
            const pollfd& fd = fds[i + 2];
            if ((fd.events & POLLIN) != 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                Read(c, now);
            } else if ((fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && c.out.empty()) {
                Close(c);
            }
            if (!Done(c) && !c.lingering) {
                Answer(c, now);
                // Pipelined requests: each answer written as far as the socket takes it, the
                // next judged once it is out.
                while (!Done(c) && !c.out.empty()) {
                    Write(c, now);
                    if (Done(c) || !c.out.empty() || c.lingering) {
                        break;
                    }
                    Answer(c, now);
                }
            }
            if (!Done(c)) {
                if (c.peerDone && c.out.empty()) {
                    Close(c);
                } else {
                    Expire(c, now);
                }
            }
        }
        connections.remove_if(Done);
        if ((fds[1].revents & POLLIN) != 0) {
            Accept(now);
        }
    }
}

MetricsServer::MetricsServer() : m(std::make_unique<Impl>()) {}

MetricsServer::~MetricsServer() {
    Stop();
}

std::string MetricsServer::Start(const ListenAddress& at, Render render) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(at.port);
    if (const int gai = getaddrinfo(at.host.c_str(), port.c_str(), &hints, &found); gai != 0) {
        return "cannot listen on " + ListenAddressText(at) + ": no such host or address (" +
               gai_strerror(gai) + ")";
    }
    const int sock = socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            found->ai_protocol);
    int error = sock < 0 ? errno : 0;
    if (sock >= 0) {
        // SO_REUSEADDR alone lets a restarted watch take its port back at once; SO_REUSEPORT
        // would let a second process share it unseen.
        ReuseAddressOnly(sock);
        if (bind(sock, found->ai_addr, found->ai_addrlen) != 0 || listen(sock, 128) != 0) {
            error = errno;
            close(sock);
        }
    }
    freeaddrinfo(found);
    if (error != 0) {
        return WhyNot(at, error);
    }
    m->listener = sock;
    m->wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m->render = std::move(render);
    // The thread takes no signals: Ctrl-C must reach watch's thread.
    sigset_t all;
    sigset_t old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    m->thread = std::thread([impl = m.get()] { impl->Run(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return {};
}

void MetricsServer::Stop() {
    if (m->thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(m->wake, &one, sizeof one);
        m->thread.join();
        m->CloseAll();
    }
}

std::string ListenAddressText(const ListenAddress& at) {
    const bool v6 = at.host.find(':') != std::string::npos;
    return (v6 ? "[" + at.host + "]" : at.host) + ":" + std::to_string(at.port);
}

}  // namespace cli
