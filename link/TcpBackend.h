// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/MbapFrames.h"
#include "link/NetworkPort.h"
#include "link/SerialBackend.h"
#include "link/TcpLine.h"

// A gateway on the network behind the serial seam, for a port named rtu+tcp://HOST:PORT or
// tcp://HOST:PORT (link/NetworkPort.h). RTU over TCP passes the bytes as they are; Modbus TCP
// sends each queued RTU frame as an MBAP request and hands back the reply to it as an RTU
// frame with a fresh CRC, so nothing above knows the difference. The line settings belong to
// the gateway's serial side: applying them here changes nothing and succeeds.
//
// A connection the gateway closes or resets leaves a fault of kind Dropped and the port
// closed. The next opening connects again at once; while the gateway stays away, openings
// within the back-off after a failed one return that failure without trying (the back-off
// doubles from kFirstBackoffMs to kMaxBackoffMs), so a caller that retries on every tick does
// not hammer a rebooting gateway.
class TcpBackend final : public SerialBackend {
public:
    explicit TcpBackend(std::uint32_t connectTimeoutMs = kDefaultConnectTimeoutMs);

    std::optional<PortError> Open(const std::string& name, const LineSettings& settings) override;
    std::optional<PortError> Apply(const LineSettings& settings) override;
    void Close() override;
    bool IsOpen() const override { return m_line.IsOpen(); }
    std::size_t BytesWaiting() override;
    std::vector<std::uint8_t> TakeAll() override;
    void DiscardInput() override;
    bool WaitReadable(std::uint32_t timeoutMs) override;
    // One call, one RTU frame (a Modbus TCP request is made of a whole frame); a frame whose
    // CRC does not hold is not sent, as a meter would not hear it.
    bool Queue(const std::uint8_t* data, std::size_t count) override;
    std::optional<PortError> TakeFault() override;

    void SetConnectTimeoutMs(std::uint32_t ms) { m_connectTimeoutMs = ms; }
    std::uint32_t ConnectTimeoutMs() const { return m_connectTimeoutMs; }
    // Modbus TCP replies dropped for a stale transaction id, since the backend was made.
    int StaleReplies() const { return m_mbap.StaleDropped(); }

    static constexpr std::uint32_t kDefaultConnectTimeoutMs = 3000;
    static constexpr std::uint32_t kFirstBackoffMs = 250;
    static constexpr std::uint32_t kMaxBackoffMs = 4000;
    // Longest time Queue waits for room in the send buffer.
    static constexpr std::uint32_t kSendTimeoutMs = 2000;

private:
    using Clock = std::chrono::steady_clock;

    // Takes what the connection has received into m_input.
    void Pump();
    void Note(std::optional<PortError>& fault);
    void PauseSinceLastRequest();

    TcpLine m_line;
    std::uint32_t m_connectTimeoutMs;
    std::string m_name;
    NetworkPort m_port;
    MbapClient m_mbap;
    std::vector<std::uint8_t> m_input;  // RTU bytes ready to be taken
    std::optional<PortError> m_fault;
    Clock::time_point m_lastActivity{};

    // The back-off of a name that failed to connect.
    std::string m_failedName;
    std::optional<PortError> m_failure;
    std::uint32_t m_backoffMs = 0;
    Clock::time_point m_nextAttempt{};
};
