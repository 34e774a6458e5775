// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "sim/MeterModel.h"

// An RS-485 gateway in front of the simulated line: a TCP server whose serial side is the
// simulator's pseudo-terminal, opened at fixed line settings as a gateway's port is. So every
// fault of the line reaches the network as it would through a real one, and a meter moved to
// other line settings no longer hears the gateway until it follows.
//
// RTU over TCP passes the bytes both ways as they come. Modbus TCP takes one MBAP request at
// a time: it sends the RTU frame, waits for the unit's valid reply (or a complete exception
// reply) and answers with its PDU under the request's transaction id; with no valid reply
// within kReplyTimeoutMs it answers exception 11 (target failed to respond), and with its
// serial side gone exception 10 (path unavailable). One client at a time: a new connection
// replaces the one before, as many small gateways do.
class SimGateway {
public:
    enum class Framing { RtuOverTcp, ModbusTcp };

    SimGateway(std::string device, MeterIdentity serialSide, Framing framing);
    ~SimGateway();
    SimGateway(const SimGateway&) = delete;
    SimGateway& operator=(const SimGateway&) = delete;

    // Opens the serial side and listens on host:port (port 0: a free one, see Port()).
    bool Start(const std::string& host, std::uint16_t port, std::string* error);
    void Stop();
    std::uint16_t Port() const { return m_port; }
    // "rtu+tcp://HOST:PORT" or "tcp://HOST:PORT": the port name a host opens.
    std::string Url() const;

    // The next `requests` requests close the connection instead of being passed on (-1: all
    // of them, 0: none).
    void SetDropFault(int requests);
    // The connection is closed after each of the next `replies` replies sent to the client
    // (-1: after every reply, 0: never), as some gateways do.
    void SetCloseAfterFault(int replies);
    // Connections accepted so far.
    int Connections() const { return m_connections.load(); }

    static constexpr int kReplyTimeoutMs = 1000;

private:
    void Run();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_host;
    std::uint16_t m_port = 0;
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};
