// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A TCP server on 127.0.0.1 at a free port, for tests that play the gateway themselves: every
// call is bounded in time, so a test that goes wrong fails rather than hangs.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class LoopbackServer {
public:
    // Listens at once unless asked not to; backlog 0 with no accepting leaves a second
    // connection attempt unanswered (the kernel drops its SYN).
    explicit LoopbackServer(int backlog = 4, std::uint16_t port = 0) { Listen(backlog, port); }
    ~LoopbackServer() {
        CloseClient();
        StopListening();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool Listen(int backlog = 4, std::uint16_t port = 0) {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listen, backlog) != 0) {
            StopListening();
            return false;
        }
        socklen_t length = sizeof address;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        return true;
    }
    void StopListening() {
        if (m_listen >= 0) {
            close(m_listen);
            m_listen = -1;
        }
    }

    std::uint16_t Port() const { return m_port; }
    std::string Url(const char* scheme) const {
        return std::string(scheme) + "127.0.0.1:" + std::to_string(m_port);
    }

    // A client of the test's own connected to this server (a socket to close); -1 when it
    // cannot connect.
    int ConnectClient() const {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    // Whether a connection waits to be accepted, within ms.
    bool Pending(int ms) {
        pollfd entry{m_listen, POLLIN, 0};
        return m_listen >= 0 && poll(&entry, 1, ms) > 0;
    }
    bool Accept(int ms = 2000) {
        if (!Pending(ms)) {
            return false;
        }
        CloseClient();
        m_client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        return m_client >= 0;
    }
    void CloseClient() {
        if (m_client >= 0) {
            close(m_client);
            m_client = -1;
        }
    }

    // Reads until `count` bytes have come or ms have passed.
    std::vector<std::uint8_t> Read(std::size_t count, int ms = 2000) {
        std::vector<std::uint8_t> bytes;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (m_client >= 0 && bytes.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd entry{m_client, POLLIN, 0};
            if (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            std::uint8_t chunk[512];
            const ssize_t n =
                recv(m_client, chunk, std::min(sizeof chunk, count - bytes.size()), 0);
            if (n <= 0) {
                break;
            }
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
        return bytes;
    }
    bool Write(const std::vector<std::uint8_t>& bytes) {
        return m_client >= 0 && send(m_client, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                                    static_cast<ssize_t>(bytes.size());
    }

private:
    int m_listen = -1;
    int m_client = -1;
    std::uint16_t m_port = 0;
};
