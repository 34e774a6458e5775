// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/PortError.h"

// One TCP connection to a gateway, non-blocking throughout. Errors come back as port errors
// naming `label` (the port as the user gave it).
class TcpLine {
public:
    TcpLine() = default;
    ~TcpLine();
    TcpLine(const TcpLine&) = delete;
    TcpLine& operator=(const TcpLine&) = delete;

    // Connects to host:port within timeoutMs, whatever the host answers or not. A host name is
    // looked up once and the address kept for the openings after (a lookup may take longer
    // than the timeout; a reconnect never looks up again).
    std::optional<PortError> Connect(const std::string& host, std::uint16_t port,
                                     std::uint32_t timeoutMs, const std::string& label);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Everything received and not yet read; empty when nothing is. A connection the peer
    // closed or reset closes the line with kind Dropped.
    std::vector<std::uint8_t> ReadAll(std::optional<PortError>& fault);
    // Drops what has been received.
    void Drain();
    // Waits until bytes can be read, the connection ends, or timeoutMs; true when readable.
    bool WaitReadable(std::uint32_t timeoutMs);
    // Sends every byte, waiting for room at most timeoutMs (kind SendTimeout after that).
    bool SendAll(const std::uint8_t* data, std::size_t count, std::uint32_t timeoutMs,
                 std::optional<PortError>& fault);

private:
    std::optional<PortError> Resolve(const std::string& host, std::uint16_t port,
                                     const std::string& label);
    std::optional<PortError> TryAddress(const sockaddr_storage& address, socklen_t length,
                                        std::uint32_t timeoutMs, const std::string& label);
    PortError DroppedBy(int sysErrno) const;

    int m_fd = -1;
    std::string m_label;
    // The addresses of the last host looked up.
    std::string m_resolvedHost;
    std::uint16_t m_resolvedPort = 0;
    struct Address {
        sockaddr_storage storage;
        socklen_t length;
    };
    std::vector<Address> m_addresses;
};
