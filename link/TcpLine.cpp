// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/TcpLine.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

using std::chrono::steady_clock;

// Drives one non-blocking TCP socket, with a poll against a steady-clock deadline wherever it
// waits for the peer. Connect closes the old socket, gets the addresses from Resolve and passes
// them to TryAddress, which stores the descriptor in m_fd only once the connection stands.
// ReadAll, WaitReadable and SendAll then share m_fd, where -1 means closed. A loss noticed while
// reading or sending closes the line and is put in the caller's fault, unless that already holds
// an error. The time left is never below 0, because poll takes a negative timeout as endless.
int MsLeft(steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Small frames go out at once, and a gateway that vanishes without a word (power gone) is
// noticed within seconds rather than the system's quarter of an hour.
void TuneSocket(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    // Seconds: the first probe goes out after 5 quiet seconds, further ones 2 apart.
    const int idle = 5;
    const int interval = 2;
    const int probes = 2;
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    // Milliseconds, unlike the keepalive values. Probes serve a quiet line; this limit covers sent
    // bytes that stay unacknowledged.
    const unsigned int unacknowledgedMs = 5000;
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledgedMs, sizeof unacknowledgedMs);
}

// ETIMEDOUT comes from the system or from TryAddress, which sets it when its own poll runs out;
// both read as Unreachable.
PortErrorKind ConnectKind(int sysErrno) {
    switch (sysErrno) {
        case ECONNREFUSED:
            return PortErrorKind::Refused;
        case ETIMEDOUT:
        case EHOSTUNREACH:
        case ENETUNREACH:
        case EHOSTDOWN:
        case ENETDOWN:
        case EADDRNOTAVAIL:
            return PortErrorKind::Unreachable;
        default:
            return PortErrorKind::Other;
    }
}

}  // namespace

TcpLine::~TcpLine() {
    Close();
}

// May be called repeatedly: with m_fd back at -1, neither a later call nor the destructor closes a
// descriptor number the process has since reused. The address list stays for the next Connect.
void TcpLine::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

std::optional<PortError> TcpLine::Resolve(const std::string& host, std::uint16_t port,
                                          const std::string& label) {
    if (!m_addresses.empty() && host == m_resolvedHost && port == m_resolvedPort) {
        return std::nullopt;
    }
    // Emptied before the lookup, so that a failure leaves no addresses and the test above forces a
    // new lookup next time, even though m_resolvedHost still names the earlier host.
    m_addresses.clear();
    // AF_UNSPEC admits IPv4 and IPv6; SOCK_STREAM keeps an address from being listed once per
    // socket type.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // No AI_ADDRCONFIG: on a machine with loopback alone it refuses 127.0.0.1 itself.
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
        return PortError{PortErrorKind::HostUnknown, label, 0, {}};
    }
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        Address address{};
        // Copied, because freeaddrinfo releases the whole list; sockaddr_storage has room for
        // either family.
        std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
        address.length = a->ai_addrlen;
        m_addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    m_resolvedHost = host;
    m_resolvedPort = port;
    return std::nullopt;
}

std::optional<PortError> TcpLine::TryAddress(const sockaddr_storage& address, socklen_t length,
                                             std::uint32_t timeoutMs, const std::string& label) {
    const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        const int err = errno;
        return PortError{PortErrorKind::Other, label, err, {}};
    }
    TuneSocket(fd);
    int err = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        err = errno;
        // The usual answer of a non-blocking connect. Any other errno is already the final result.
        if (err == EINPROGRESS) {
            const auto deadline = steady_clock::now() + std::chrono::milliseconds(timeoutMs);
            pollfd entry{fd, POLLOUT, 0};
            int rc = 0;
            do {
                rc = ::poll(&entry, 1, MsLeft(deadline));
            } while (rc < 0 && errno == EINTR);
            if (rc == 0) {
                err = ETIMEDOUT;
            } else {
                // Writable only says that the attempt has ended. SO_ERROR says how: 0 for a
                // connection, otherwise the errno of the failure.
                socklen_t size = sizeof err;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &size) != 0) {
                    err = errno;
                }
            }
        }
    }
    if (err != 0) {
        ::close(fd);
        return PortError{ConnectKind(err), label, err, {}};
    }
    m_fd = fd;
    return std::nullopt;
}

std::optional<PortError> TcpLine::Connect(const std::string& host, std::uint16_t port,
                                          std::uint32_t timeoutMs, const std::string& label) {
    // Comes before anything that can fail, so an unsuccessful Connect leaves the line closed.
    Close();
    m_label = label;
    if (std::optional<PortError> error = Resolve(host, port, label)) {
        return error;
    }
    // Every address the name has, within the one timeout; the first failure is the one told.
    const auto deadline = steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::optional<PortError> first;
    for (const Address& address : m_addresses) {
        const int left = MsLeft(deadline);
        // The first address is tried even with a timeout of 0, so there is an error to return. One
        // silent address may use up the whole time, and the others are then skipped.
        if (left == 0 && first) {
            break;
        }
        std::optional<PortError> error =
            TryAddress(address.storage, address.length, static_cast<std::uint32_t>(left), label);
        if (!error) {
            return std::nullopt;
        }
        if (!first) {
            first = std::move(error);
        }
    }
    return first;
}

PortError TcpLine::DroppedBy(int sysErrno) const {
    return PortError{PortErrorKind::Dropped, m_label, sysErrno, {}};
}

std::vector<std::uint8_t> TcpLine::ReadAll(std::optional<PortError>& fault) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    // Reads until the socket is empty or ended. Bytes that arrived before the end are returned
    // together with the fault, so a caller has to look at both.
    while (m_fd >= 0) {
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            bytes.insert(bytes.end(), chunk, chunk + n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        // 0: the gateway closed its end; otherwise reset, timed out, or worse.
        const int err = n == 0 ? 0 : errno;
        if (!fault) {
            fault = DroppedBy(err);
        }
        Close();
    }
    return bytes;
}

// Only the error is discarded: a connection found ended here is closed all the same, and IsOpen
// shows it.
void TcpLine::Drain() {
    std::optional<PortError> ignored;
    (void)ReadAll(ignored);
}

bool TcpLine::WaitReadable(std::uint32_t timeoutMs) {
    if (m_fd < 0) {
        return false;
    }
    const auto deadline = steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd entry{m_fd, POLLIN, 0};
        const int rc = ::poll(&entry, 1, MsLeft(deadline));
        if (rc > 0) {
            // Readable, or ended: the read that follows tells which.
            return true;
        }
        // Timed out, or poll itself failed. Only an interrupted poll goes round again, with what
        // is left of the same deadline.
        if (rc == 0 || errno != EINTR) {
            return false;
        }
    }
}

// On false, part of the data may already have gone out, and how much is not told. The line stays
// open after SendTimeout and is closed after a drop; a line closed beforehand gives false without
// setting a fault.
bool TcpLine::SendAll(const std::uint8_t* data, std::size_t count, std::uint32_t timeoutMs,
                      std::optional<PortError>& fault) {
    const auto deadline = steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t done = 0;
    while (done < count) {
        if (m_fd < 0) {
            return false;
        }
        // Without MSG_NOSIGNAL, sending on a broken connection raises SIGPIPE, which by default
        // ends the process.
        const ssize_t n = ::send(m_fd, data + done, count - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            if (!fault) {
                fault = DroppedBy(errno);
            }
            Close();
            return false;
        }
        // Reached when the socket has no room. The clock is read only here, so sends that find
        // room continue even past the deadline.
        const int left = MsLeft(deadline);
        if (left == 0) {
            if (!fault) {
                fault = PortError{PortErrorKind::SendTimeout, m_label, ETIMEDOUT, {}};
            }
            return false;
        }
        // The result is not needed: the next send shows whether there is room, and the check above
        // bounds the loop.
        pollfd entry{m_fd, POLLOUT, 0};
        (void)::poll(&entry, 1, left);
    }
    return true;
}
