// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small HTTP/1.1 client over loopback for the tests and benches of watch --listen and of a
// Prometheus server: raw bytes out, answers parsed back (Content-Length, chunked, or to the
// end), every call bounded in time so that a test that goes wrong fails rather than hangs.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct HttpReply {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    std::string Header(const std::string& lowerName) const {
        const auto it = headers.find(lowerName);
        return it == headers.end() ? std::string() : it->second;
    }
};

class HttpConnection {
public:
    using Ms = std::chrono::milliseconds;

    explicit HttpConnection(int port, const char* host = "127.0.0.1") {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, host, &at.sin_addr);
        if (connect(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            close(m_fd);
            m_fd = -1;
            return;
        }
        const int one = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~HttpConnection() { Close(); }
    HttpConnection(HttpConnection&& other) noexcept
        : m_fd(other.m_fd), m_buffer(std::move(other.m_buffer)), m_ended(other.m_ended) {
        other.m_fd = -1;
    }
    HttpConnection& operator=(HttpConnection&& other) noexcept {
        if (this != &other) {
            Close();
            m_fd = other.m_fd;
            m_buffer = std::move(other.m_buffer);
            m_ended = other.m_ended;
            other.m_fd = -1;
        }
        return *this;
    }
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    bool Connected() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    void Close() {
        if (m_fd >= 0) {
            close(m_fd);
            m_fd = -1;
        }
    }

    // Sends all of `bytes` within the time; false when the server closed or it did not go.
    bool Send(std::string_view bytes, Ms timeout = Ms(5000)) {
        const auto until = Now() + timeout;
        while (!bytes.empty()) {
            if (!Wait(POLLOUT, until)) {
                return false;
            }
            const ssize_t n = send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return false;
            }
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
            }
        }
        return true;
    }
    // As much of `bytes` as goes without waiting; how much went, -1 once the server is gone.
    long SendSome(std::string_view bytes) {
        const ssize_t n = send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            return errno == EAGAIN || errno == EINTR ? 0 : -1;
        }
        return n;
    }

    // The next answer, or nullopt when none came whole within the time. A HEAD's answer has
    // no body whatever its Content-Length says.
    std::optional<HttpReply> Read(Ms timeout = Ms(5000), bool headOnly = false) {
        const auto until = Now() + timeout;
        std::size_t headEnd;
        while ((headEnd = m_buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!Fill(until)) {
                return std::nullopt;
            }
        }
        HttpReply reply;
        const std::string head = m_buffer.substr(0, headEnd);
        m_buffer.erase(0, headEnd + 4);
        if (head.rfind("HTTP/1.", 0) != 0 || head.size() < 12) {
            return std::nullopt;
        }
        reply.status = std::stoi(head.substr(9, 3));
        for (std::size_t at = head.find("\r\n"); at != std::string::npos;) {
            const std::size_t next = head.find("\r\n", at + 2);
            const std::string line =
                head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                for (char& c : name) {
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
                std::size_t v = colon + 1;
                while (v < line.size() && line[v] == ' ') {
                    ++v;
                }
                reply.headers[name] = line.substr(v);
            }
            at = next;
        }
        if (headOnly || reply.status == 100 || reply.status == 204 || reply.status == 304) {
            return reply;
        }
        if (reply.Header("transfer-encoding") == "chunked") {
            for (;;) {
                std::size_t lineEnd;
                while ((lineEnd = m_buffer.find("\r\n")) == std::string::npos) {
                    if (!Fill(until)) {
                        return std::nullopt;
                    }
                }
                const std::size_t size = std::stoul(m_buffer.substr(0, lineEnd), nullptr, 16);
                while (m_buffer.size() < lineEnd + 2 + size + 2) {
                    if (!Fill(until)) {
                        return std::nullopt;
                    }
                }
                reply.body += m_buffer.substr(lineEnd + 2, size);
                m_buffer.erase(0, lineEnd + 2 + size + 2);
                if (size == 0) {
                    return reply;
                }
            }
        }
        if (const std::string length = reply.Header("content-length"); !length.empty()) {
            const std::size_t size = std::stoul(length);
            while (m_buffer.size() < size) {
                if (!Fill(until)) {
                    return std::nullopt;
                }
            }
            reply.body = m_buffer.substr(0, size);
            m_buffer.erase(0, size);
            return reply;
        }
        while (Fill(until)) {
        }
        if (!m_ended) {
            return std::nullopt;
        }
        reply.body = std::move(m_buffer);
        m_buffer.clear();
        return reply;
    }

    // Whether the server ends the connection within the time (what it still sends is read
    // and dropped).
    bool EndsWithin(Ms timeout) {
        const auto until = Now() + timeout;
        while (Fill(until)) {
            m_buffer.clear();
        }
        return m_ended;
    }

private:
    static std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }

    bool Wait(short events, std::chrono::steady_clock::time_point until) const {
        const auto left = std::chrono::duration_cast<Ms>(until - Now()).count();
        pollfd entry{m_fd, events, 0};
        return m_fd >= 0 && left > 0 && poll(&entry, 1, static_cast<int>(left)) > 0;
    }

    // Reads what comes before `until`; false at the end of the stream or of the time.
    bool Fill(std::chrono::steady_clock::time_point until) {
        if (m_ended || !Wait(POLLIN, until)) {
            return false;
        }
        char chunk[16384];
        const ssize_t n = recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            return true;
        }
        if (n <= 0) {
            m_ended = true;  // the end, or a reset
            return false;
        }
        m_buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    int m_fd = -1;
    std::string m_buffer;
    bool m_ended = false;
};

// One request on a connection of its own, which the answer ends.
inline std::optional<HttpReply> HttpRequestOnce(
    int port, const std::string& method, const std::string& target,
    std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    HttpConnection connection(port);
    const std::string request = method + " " + target +
                                " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nConnection: close\r\n\r\n";
    if (!connection.Connected() || !connection.Send(request, timeout)) {
        return std::nullopt;
    }
    return connection.Read(timeout, method == "HEAD");
}

inline std::optional<HttpReply> HttpGet(
    int port, const std::string& target,
    std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    return HttpRequestOnce(port, "GET", target, timeout);
}
