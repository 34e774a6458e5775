// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimGateway.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "link/MbapFrames.h"
#include "link/ModbusFrames.h"
#include "sim/PtyLine.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using SteadyTime = std::chrono::steady_clock::time_point;

constexpr std::uint8_t kPathUnavailable = 0x0A;
constexpr std::uint8_t kTargetFailed = 0x0B;

std::string Failure(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Where the unit's reply to `function` lies in the bytes, and its length: a complete frame
// with its CRC, or a complete exception reply.
struct Found {
    std::size_t at;
    std::size_t length;
};
std::optional<Found> FindReply(const Bytes& buf, std::uint8_t unit, std::uint8_t function) {
    for (std::size_t i = 0; i + 2 <= buf.size(); ++i) {
        if (buf[i] != unit) {
            continue;
        }
        std::size_t length = 0;
        if (buf[i + 1] == (function | 0x80)) {
            length = 5;
        } else if (buf[i + 1] != function) {
            continue;
        } else if (function == 0x03 || function == 0x04) {
            if (i + 3 > buf.size()) {
                continue;
            }
            length = 5 + static_cast<std::size_t>(buf[i + 2]);
        } else if (function == 0x05 || function == 0x06 || function == 0x0F || function == 0x10) {
            length = 8;
        } else {
            continue;
        }
        if (i + length <= buf.size() &&
            CrcHolds(buf.data(), static_cast<int>(i), static_cast<int>(length))) {
            return Found{i, length};
        }
    }
    return std::nullopt;
}

bool SendAll(int fd, const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd entry{fd, POLLOUT, 0};
            if (poll(&entry, 1, 1000) <= 0) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

// Every byte the descriptor has now; false when it has ended (or failed).
bool ReadAvailable(int fd, Bytes& into) {
    std::uint8_t chunk[1024];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n > 0) {
            into.insert(into.end(), chunk, chunk + n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

}  // namespace

struct SimGateway::Impl {
    Impl(std::string path, MeterIdentity serial, Framing mode)
        : device(std::move(path)), side(serial), framing(mode) {}

    std::string device;
    MeterIdentity side;
    Framing framing;

    int listenFd = -1;
    int clientFd = -1;
    int serialFd = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::atomic<bool> stopping{false};

    std::mutex mutex;
    int dropLeft = 0;        // under mutex
    int closeAfterLeft = 0;  // under mutex

    // RTU over TCP: the request passed on last, until its reply has gone back.
    std::optional<std::pair<std::uint8_t, std::uint8_t>> rtuAwaited;  // unit, function
    Bytes rtuReply;

    // Modbus TCP, the gateway thread only.
    MbapStream stream;
    std::deque<MbapFrame> waiting;
    std::optional<MbapFrame> inFlight;
    Bytes reply;
    SteadyTime deadline;

    void Run(std::atomic<int>& connections);
    bool TakeDrop();
    bool TakeCloseAfter();
    void Accept(std::atomic<int>& connections);
    void CloseClient();
    void FromClient(const Bytes& bytes);
    void FromSerial(const Bytes& bytes);
    void Answer(const MbapFrame& request, Bytes pdu);
    void StartNext();
    int TimeoutMs() const;
    void CloseAll();
};

bool SimGateway::Impl::TakeDrop() {
    std::lock_guard lock(mutex);
    if (dropLeft == 0) {
        return false;
    }
    if (dropLeft > 0) {
        --dropLeft;
    }
    return true;
}

bool SimGateway::Impl::TakeCloseAfter() {
    std::lock_guard lock(mutex);
    if (closeAfterLeft == 0) {
        return false;
    }
    if (closeAfterLeft > 0) {
        --closeAfterLeft;
    }
    return true;
}

void SimGateway::Impl::Accept(std::atomic<int>& connections) {
    const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        return;
    }
    CloseClient();
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    clientFd = fd;
    ++connections;
}

void SimGateway::Impl::CloseClient() {
    if (clientFd >= 0) {
        close(clientFd);
        clientFd = -1;
    }
    stream.Clear();
    waiting.clear();
    inFlight.reset();
    reply.clear();
    rtuAwaited.reset();
    rtuReply.clear();
}

void SimGateway::Impl::FromClient(const Bytes& bytes) {
    if (framing == Framing::RtuOverTcp) {
        if (TakeDrop()) {
            CloseClient();
        } else if (serialFd >= 0) {
            [[maybe_unused]] const ssize_t n = write(serialFd, bytes.data(), bytes.size());
            // A whole request (they come in one piece): its reply is watched for.
            if (bytes.size() >= 4 && bytes[0] != 0 &&
                CrcHolds(bytes.data(), 0, static_cast<int>(bytes.size()))) {
                rtuAwaited = std::make_pair(bytes[0], bytes[1]);
                rtuReply.clear();
            }
        }
        return;
    }
    stream.Feed(bytes.data(), bytes.size());
    while (std::optional<MbapFrame> frame = stream.Next()) {
        if (TakeDrop()) {
            CloseClient();
            return;
        }
        waiting.push_back(std::move(*frame));
    }
}

void SimGateway::Impl::FromSerial(const Bytes& bytes) {
    if (framing == Framing::RtuOverTcp) {
        if (clientFd >= 0 && !SendAll(clientFd, bytes)) {
            CloseClient();
            return;
        }
        if (rtuAwaited) {
            rtuReply.insert(rtuReply.end(), bytes.begin(), bytes.end());
            if (FindReply(rtuReply, rtuAwaited->first, rtuAwaited->second)) {
                rtuAwaited.reset();
                rtuReply.clear();
                if (TakeCloseAfter()) {
                    CloseClient();
                }
            }
        }
        return;
    }
    if (!inFlight) {
        return;  // nobody asked: a late reply the gateway has given up on
    }
    reply.insert(reply.end(), bytes.begin(), bytes.end());
    const std::uint8_t function = inFlight->pdu.empty() ? 0 : inFlight->pdu[0];
    if (const std::optional<Found> found = FindReply(reply, inFlight->unit, function)) {
        const auto from = reply.begin() + static_cast<std::ptrdiff_t>(found->at);
        const MbapFrame request = *inFlight;
        inFlight.reset();
        Answer(request, Bytes(from + 1, from + static_cast<std::ptrdiff_t>(found->length) - 2));
    }
}

void SimGateway::Impl::Answer(const MbapFrame& request, Bytes pdu) {
    MbapFrame answer;
    answer.transaction = request.transaction;
    answer.unit = request.unit;
    answer.pdu = std::move(pdu);
    if (clientFd >= 0 && (!SendAll(clientFd, MbapBytes(answer)) || TakeCloseAfter())) {
        CloseClient();
    }
}

void SimGateway::Impl::StartNext() {
    while (!inFlight && !waiting.empty()) {
        const MbapFrame request = std::move(waiting.front());
        waiting.pop_front();
        const std::uint8_t function = request.pdu.empty() ? 0 : request.pdu[0];
        if (serialFd < 0) {
            Answer(request, {static_cast<std::uint8_t>(function | 0x80), kPathUnavailable});
            continue;
        }
        // What is still arriving belongs to a request the gateway has given up on.
        Bytes stale;
        (void)ReadAvailable(serialFd, stale);
        const Bytes rtu = RtuOfMbap(request);
        [[maybe_unused]] const ssize_t n = write(serialFd, rtu.data(), rtu.size());
        if (request.unit == 0) {
            continue;  // a broadcast gets no answer
        }
        inFlight = request;
        reply.clear();
        deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyTimeoutMs);
    }
}

int SimGateway::Impl::TimeoutMs() const {
    if (!inFlight) {
        return -1;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void SimGateway::Impl::Run(std::atomic<int>& connections) {
    while (!stopping) {
        pollfd fds[4] = {{wakeRead, POLLIN, 0},
                         {listenFd, POLLIN, 0},
                         {clientFd, POLLIN, 0},
                         {serialFd, POLLIN, 0}};
        if (poll(fds, 4, TimeoutMs()) < 0 && errno != EINTR) {
            break;
        }
        if (fds[0].revents != 0) {
            Bytes drain;
            (void)ReadAvailable(wakeRead, drain);
        }
        if (clientFd >= 0 && fds[2].revents != 0) {
            Bytes bytes;
            const bool open = ReadAvailable(clientFd, bytes);
            if (!bytes.empty()) {
                FromClient(bytes);
            }
            if (!open) {
                CloseClient();
            }
        }
        if (fds[1].revents & POLLIN) {
            Accept(connections);
        }
        if (serialFd >= 0 && fds[3].revents != 0) {
            Bytes bytes;
            const bool open = ReadAvailable(serialFd, bytes);
            if (!bytes.empty()) {
                FromSerial(bytes);
            }
            if (!open) {
                // The line went away (the simulator's port gone): the gateway has no path now.
                close(serialFd);
                serialFd = -1;
            }
        }
        if (inFlight && TimeoutMs() == 0) {
            const MbapFrame request = *inFlight;
            inFlight.reset();
            const std::uint8_t function = request.pdu.empty() ? 0 : request.pdu[0];
            Answer(request, {static_cast<std::uint8_t>(function | 0x80), kTargetFailed});
        }
        StartNext();
    }
}

void SimGateway::Impl::CloseAll() {
    CloseClient();
    for (int* fd : {&listenFd, &serialFd, &wakeRead, &wakeWrite}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

SimGateway::SimGateway(std::string device, MeterIdentity serialSide, Framing framing)
    : m_impl(std::make_unique<Impl>(std::move(device), serialSide, framing)) {}

SimGateway::~SimGateway() {
    Stop();
}

bool SimGateway::Start(const std::string& host, std::uint16_t port, std::string* error) {
    std::string ignored;
    std::string& why = error != nullptr ? *error : ignored;
    if (m_thread.joinable()) {
        return true;
    }
    Impl& impl = *m_impl;
    impl.serialFd = open(impl.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (impl.serialFd < 0) {
        why = Failure(impl.device);
        return false;
    }
    SetRawFraming(impl.serialFd, impl.side.baud, impl.side.parity);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        why = host + " is not an IPv4 address";
        impl.CloseAll();
        return false;
    }
    impl.listenFd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    // A gateway restarted at once must get its port back from the connections it just closed.
    if (impl.listenFd < 0 ||
        setsockopt(impl.listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(impl.listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(impl.listenFd, 4) != 0) {
        why = Failure(host + ":" + std::to_string(port));
        impl.CloseAll();
        return false;
    }
    socklen_t length = sizeof address;
    getsockname(impl.listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_host = host == "0.0.0.0" ? "127.0.0.1" : host;

    int wake[2];
    if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        why = Failure("pipe2");
        impl.CloseAll();
        return false;
    }
    impl.wakeRead = wake[0];
    impl.wakeWrite = wake[1];
    impl.stopping = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void SimGateway::Stop() {
    if (!m_thread.joinable()) {
        return;
    }
    m_impl->stopping = true;
    const std::uint8_t one = 1;
    [[maybe_unused]] const ssize_t n = write(m_impl->wakeWrite, &one, 1);
    m_thread.join();
    m_impl->CloseAll();
}

std::string SimGateway::Url() const {
    const char* scheme = m_impl->framing == Framing::ModbusTcp ? "tcp://" : "rtu+tcp://";
    return scheme + m_host + ":" + std::to_string(m_port);
}

void SimGateway::SetDropFault(int requests) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->dropLeft = requests;
}

void SimGateway::SetCloseAfterFault(int replies) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->closeAfterLeft = replies;
}

void SimGateway::Run() {
    m_impl->Run(m_connections);
}
