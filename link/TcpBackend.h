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
// frame with a fresh CRC, so nothing above knows the difference; a late reply to an earlier
// request and bytes that make no frame are kept out of the bytes and noted instead
// (TakeNotes). The line settings belong to the gateway's serial side: applying them here
// changes nothing and succeeds.
//
// Some gateways close the connection after each reply. A connection the gateway closes
// leaves the port open: what came before the close is still there to take, and the next
// request connects again at once. When it closes after a request went out and before any
// byte of its reply, a read is sent once more on a new connection; a write is not (it may
// have reached the meter), and leaves a fault of kind Dropped marked requestInDoubt, the
// port closed. A connection that fails otherwise (reset by the network, timed out), or a new
// one that cannot be made, leaves a fault of kind Dropped and the port closed. The next
// opening connects again at once; while the gateway stays away, openings within the back-off
// after a failed one return that failure without trying (the back-off doubles from
// kFirstBackoffMs to kMaxBackoffMs), so a caller that retries on every tick does not hammer a
// rebooting gateway.
class TcpBackend final : public SerialBackend {
public:
    explicit TcpBackend(std::uint32_t connectTimeoutMs = kDefaultConnectTimeoutMs);

    std::optional<PortError> Open(const std::string& name, const LineSettings& settings) override;
    std::optional<PortError> Apply(const LineSettings& settings) override;
    void Close() override;
    bool IsOpen() const override { return m_open; }
    std::size_t BytesWaiting() override;
    std::vector<std::uint8_t> TakeAll() override;
    void DiscardInput() override;
    bool WaitReadable(std::uint32_t timeoutMs) override;
    // One call, one RTU frame (a Modbus TCP request is made of a whole frame); a frame whose
    // CRC does not hold is not sent, as a meter would not hear it. "?pause=MS" keeps MS
    // between the connection, or the last bytes of the exchange before, and the request.
    bool Queue(const std::uint8_t* data, std::size_t count) override;
    std::optional<PortError> TakeFault() override;
    std::vector<LineNote> TakeNotes() override;

    void SetConnectTimeoutMs(std::uint32_t ms) { m_connectTimeoutMs = ms; }
    std::uint32_t ConnectTimeoutMs() const { return m_connectTimeoutMs; }
    // Modbus TCP replies not handed up (a stale transaction id), since the backend was made.
    int StaleReplies() const { return m_mbap.StaleDropped(); }
    // Connections made since the backend was made: openings, and new ones after a close.
    int Connections() const { return m_connections; }

    static constexpr std::uint32_t kDefaultConnectTimeoutMs = 3000;
    static constexpr std::uint32_t kFirstBackoffMs = 250;
    static constexpr std::uint32_t kMaxBackoffMs = 4000;
    // Longest time Queue waits for room in the send buffer.
    static constexpr std::uint32_t kSendTimeoutMs = 2000;
    // Notes kept for a caller that does not take them.
    static constexpr std::size_t kMaxNotes = 64;

private:
    using Clock = std::chrono::steady_clock;

    // The request last sent, while no byte has answered it.
    struct Outstanding {
        std::vector<std::uint8_t> rtu;
        bool resent = false;
    };

    // A connection to m_port, with the back-off kept for the name when it fails.
    std::optional<PortError> Connect();
    // Takes what the connection has received into m_input.
    void Pump();
    // The connection ended as a read or a send met it.
    void Ended(const PortError& fault);
    bool Send(const std::vector<std::uint8_t>& rtu, bool resent);
    // The port is closed with this fault.
    void Fail(PortError fault);
    void PauseSinceLastRequest();

    TcpLine m_line;
    std::uint32_t m_connectTimeoutMs;
    bool m_open = false;
    std::string m_name;
    NetworkPort m_port;
    MbapClient m_mbap;
    std::vector<std::uint8_t> m_input;  // RTU bytes ready to be taken
    std::vector<LineNote> m_notes;
    std::optional<PortError> m_fault;
    std::optional<Outstanding> m_outstanding;
    Clock::time_point m_lastActivity{};
    int m_connections = 0;

    // The back-off of a name that failed to connect.
    std::string m_failedName;
    std::optional<PortError> m_failure;
    std::uint32_t m_backoffMs = 0;
    Clock::time_point m_nextAttempt{};
};
