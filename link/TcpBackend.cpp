// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/TcpBackend.h"

#include <algorithm>
#include <cerrno>
#include <thread>

// Carries RTU bytes over a TCP connection, converting them through m_mbap when the port's framing
// is ModbusTcp. Incoming data enters through Pump, which the receiving methods call first, so
// m_input holds RTU bytes in either framing. Queue is the sending side. Faults from both
// directions pass through Note and wait in m_fault for TakeFault, while a failed Open returns its
// error directly. Both directions also update m_lastActivity, from which the pause before the next
// request is measured.
TcpBackend::TcpBackend(std::uint32_t connectTimeoutMs) : m_connectTimeoutMs(connectTimeoutMs) {}

std::optional<PortError> TcpBackend::Open(const std::string& name, const LineSettings& settings) {
    (void)settings;
    Close();
    m_fault.reset();
    const std::optional<NetworkPort> port = ParseNetworkPort(name);
    if (!port) {
        return PortError{PortErrorKind::BadAddress, name, EINVAL, {}};
    }
    const Clock::time_point now = Clock::now();
    // The back-off belongs to one name, so opening a different gateway is tried at once.
    if (m_failure && name == m_failedName && now < m_nextAttempt) {
        return m_failure;
    }
    m_name = name;
    m_port = *port;
    if (std::optional<PortError> error =
            m_line.Connect(port->host, port->port, m_connectTimeoutMs, name)) {
        // Must run before m_failedName and m_failure are overwritten, or a first failure would
        // look like a repeat. Repeated failures wait 250, 500, 1000, 2000, then 4000 ms each time.
        m_backoffMs = m_failure && name == m_failedName ? std::min(2 * m_backoffMs, kMaxBackoffMs)
                                                        : kFirstBackoffMs;
        m_failedName = name;
        m_failure = error;
        // The clock is read again because Connect may have taken longer than the back-off itself;
        // counted from now, the wait could already be over.
        m_nextAttempt = Clock::now() + std::chrono::milliseconds(m_backoffMs);
        return error;
    }
    m_failure.reset();
    m_failedName.clear();
    m_mbap.Reset();
    m_input.clear();
    if (m_port.pauseMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(m_port.pauseMs));
    }
    m_lastActivity = Clock::now();
    return std::nullopt;
}

std::optional<PortError> TcpBackend::Apply(const LineSettings& settings) {
    (void)settings;
    if (!m_line.IsOpen()) {
        return PortError{PortErrorKind::NotOpen, m_name, 0, {}};
    }
    return std::nullopt;
}

void TcpBackend::Close() {
    m_line.Close();
    m_input.clear();
    m_mbap.Reset();
}

// Keeps the first fault until it is taken; later ones are dropped. A closed line also resets
// m_mbap, so no framing state reaches the next connection.
void TcpBackend::Note(std::optional<PortError>& fault) {
    if (fault && !m_fault) {
        m_fault = std::move(fault);
    }
    if (!m_line.IsOpen()) {
        m_mbap.Reset();
    }
}

void TcpBackend::Pump() {
    if (!m_line.IsOpen()) {
        return;
    }
    std::optional<PortError> fault;
    const std::vector<std::uint8_t> bytes = m_line.ReadAll(fault);
    if (!bytes.empty()) {
        // Any received bytes count as activity, even when m_mbap makes no RTU frame of them.
        m_lastActivity = Clock::now();
        if (m_port.framing == NetworkFraming::ModbusTcp) {
            const std::vector<std::uint8_t> rtu = m_mbap.Receive(bytes.data(), bytes.size());
            m_input.insert(m_input.end(), rtu.begin(), rtu.end());
        } else {
            m_input.insert(m_input.end(), bytes.begin(), bytes.end());
        }
    }
    Note(fault);
    if (!m_line.IsOpen()) {
        // What came before the end is kept for nobody: the port is closed.
        m_input.clear();
    }
}

std::size_t TcpBackend::BytesWaiting() {
    Pump();
    return m_input.size();
}

std::vector<std::uint8_t> TcpBackend::TakeAll() {
    Pump();
    std::vector<std::uint8_t> taken;
    taken.swap(m_input);
    return taken;
}

void TcpBackend::DiscardInput() {
    // Without this, bytes already received but still unread would turn up after the clear.
    Pump();
    m_input.clear();
}

bool TcpBackend::WaitReadable(std::uint32_t timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        Pump();
        if (!m_input.empty()) {
            return true;
        }
        if (!m_line.IsOpen()) {
            return false;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Bytes that made no reply (a stale one, half a frame) do not end the wait.
        if (left.count() <= 0 || !m_line.WaitReadable(static_cast<std::uint32_t>(left.count()))) {
            // A last look covers bytes that arrived as the time ran out, and lets Note record a
            // fault if the line failed.
            Pump();
            return !m_input.empty();
        }
    }
}

void TcpBackend::PauseSinceLastRequest() {
    if (m_port.pauseMs == 0) {
        return;
    }
    // With pauseMs 50 and the last activity 20 ms ago, this sleeps the remaining 30 ms.
    const Clock::time_point until = m_lastActivity + std::chrono::milliseconds(m_port.pauseMs);
    if (Clock::now() < until) {
        std::this_thread::sleep_until(until);
    }
}

bool TcpBackend::Queue(const std::uint8_t* data, std::size_t count) {
    if (!m_line.IsOpen() || (data == nullptr && count > 0)) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    PauseSinceLastRequest();
    std::vector<std::uint8_t> wire;
    if (m_port.framing == NetworkFraming::ModbusTcp) {
        // A reply to an earlier request still on its way is dropped when it comes.
        wire = m_mbap.Request(data, count);
        // A frame m_mbap refuses is reported as queued, so the caller meets a missing reply rather
        // than a fault.
        if (wire.empty()) {
            return true;
        }
    } else {
        wire.assign(data, data + count);
    }
    std::optional<PortError> fault;
    const bool sent = m_line.SendAll(wire.data(), wire.size(), kSendTimeoutMs, fault);
    Note(fault);
    m_lastActivity = Clock::now();
    return sent;
}

std::optional<PortError> TcpBackend::TakeFault() {
    std::optional<PortError> fault = std::move(m_fault);
    // Moving from an optional leaves it engaged; without the reset, Note would see a fault still
    // pending and drop new ones.
    m_fault.reset();
    return fault;
}
