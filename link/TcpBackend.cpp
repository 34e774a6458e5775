// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/TcpBackend.h"

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

namespace {

// A read asks again at no cost; a write done twice may do harm.
bool IsRead(const std::vector<std::uint8_t>& rtu) {
    return rtu.size() >= 2 && rtu[1] >= 1 && rtu[1] <= 4;
}

// The gateway closed its end (or reset it on closing), rather than the network failing.
bool ClosedByGateway(const PortError& fault) {
    return fault.sysErrno == 0 || fault.sysErrno == ECONNRESET || fault.sysErrno == EPIPE;
}

}  // namespace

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
    if (m_failure && name == m_failedName && Clock::now() < m_nextAttempt) {
        return m_failure;
    }
    m_name = name;
    m_port = *port;
    if (std::optional<PortError> error = Connect()) {
        return error;
    }
    m_open = true;
    return std::nullopt;
}

std::optional<PortError> TcpBackend::Connect() {
    if (std::optional<PortError> error =
            m_line.Connect(m_port.host, m_port.port, m_connectTimeoutMs, m_name)) {
        m_backoffMs = m_failure && m_name == m_failedName ? std::min(2 * m_backoffMs, kMaxBackoffMs)
                                                          : kFirstBackoffMs;
        m_failedName = m_name;
        m_failure = error;
        m_nextAttempt = Clock::now() + std::chrono::milliseconds(m_backoffMs);
        return error;
    }
    m_failure.reset();
    m_failedName.clear();
    m_mbap.Reset();
    ++m_connections;
    // The pause runs from here: the first request waits it, once.
    m_lastActivity = Clock::now();
    return std::nullopt;
}

std::optional<PortError> TcpBackend::Apply(const LineSettings& settings) {
    (void)settings;
    if (!m_open) {
        return PortError{PortErrorKind::NotOpen, m_name, 0, {}};
    }
    return std::nullopt;
}

void TcpBackend::Close() {
    m_line.Close();
    m_open = false;
    m_input.clear();
    m_notes.clear();
    m_mbap.Reset();
    m_outstanding.reset();
}

void TcpBackend::Fail(PortError fault) {
    if (!m_fault) {
        m_fault = std::move(fault);
    }
    Close();
}

void TcpBackend::Ended(const PortError& fault) {
    m_mbap.Reset();
    if (!ClosedByGateway(fault)) {
        Fail(fault);
        return;
    }
    const std::optional<Outstanding> request = std::exchange(m_outstanding, std::nullopt);
    if (!request) {
        // Between exchanges, or after the reply: the next request connects again.
        return;
    }
    if (IsRead(request->rtu) && !request->resent) {
        // The request may never have reached the gateway: a read is asked again at once.
        if (std::optional<PortError> error = Connect()) {
            Fail(PortError{PortErrorKind::Dropped, m_name, error->sysErrno, {}});
            return;
        }
        (void)Send(request->rtu, true);
        return;
    }
    PortError lost = fault;
    lost.requestInDoubt = true;
    Fail(std::move(lost));
}

void TcpBackend::Pump() {
    if (!m_line.IsOpen()) {
        return;
    }
    std::optional<PortError> fault;
    const std::vector<std::uint8_t> bytes = m_line.ReadAll(fault);
    if (!bytes.empty()) {
        m_lastActivity = Clock::now();
        if (m_port.framing == NetworkFraming::ModbusTcp) {
            const std::vector<std::uint8_t> rtu = m_mbap.Receive(bytes.data(), bytes.size());
            if (!rtu.empty()) {
                m_outstanding.reset();
            }
            m_input.insert(m_input.end(), rtu.begin(), rtu.end());
            for (LineNote& note : m_mbap.TakeNotes()) {
                if (m_notes.size() < kMaxNotes) {
                    m_notes.push_back(std::move(note));
                }
            }
        } else {
            m_outstanding.reset();
            m_input.insert(m_input.end(), bytes.begin(), bytes.end());
        }
    }
    if (fault) {
        Ended(*fault);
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
    // What is thrown away is no longer awaited: a close now asks nothing again.
    m_outstanding.reset();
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
        if (!m_open) {
            return false;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        if (!m_line.IsOpen()) {
            // Closed by the gateway with nothing to ask again: nothing more can come.
            std::this_thread::sleep_until(deadline);
            return false;
        }
        // Bytes that made no reply (a stale one, half a frame) do not end the wait.
        if (!m_line.WaitReadable(static_cast<std::uint32_t>(left.count()))) {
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

bool TcpBackend::Send(const std::vector<std::uint8_t>& rtu, bool resent) {
    PauseSinceLastRequest();
    std::vector<std::uint8_t> wire;
    if (m_port.framing == NetworkFraming::ModbusTcp) {
        // A reply to an earlier request still on its way is kept out when it comes.
        wire = m_mbap.Request(rtu.data(), rtu.size());
        if (wire.empty()) {
            return true;
        }
    } else {
        wire = rtu;
    }
    std::optional<PortError> fault;
    const bool sent = m_line.SendAll(wire.data(), wire.size(), kSendTimeoutMs, fault);
    m_lastActivity = Clock::now();
    // A broadcast gets no reply to wait for.
    const bool answered = rtu.at(0) != 0;
    if (sent) {
        if (answered) {
            m_outstanding = Outstanding{rtu, resent};
        }
        return true;
    }
    if (fault && !m_line.IsOpen()) {
        if (answered) {
            m_outstanding = Outstanding{rtu, resent};
        }
        Ended(*fault);
        return m_open && m_line.IsOpen();
    }
    if (fault && !m_fault) {
        m_fault = std::move(fault);
    }
    return false;
}

bool TcpBackend::Queue(const std::uint8_t* data, std::size_t count) {
    if (!m_open || (data == nullptr && count > 0)) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    // The exchange before is over: its request is not asked again now.
    m_outstanding.reset();
    Pump();
    if (!m_open) {
        return false;
    }
    if (!m_line.IsOpen()) {
        // The gateway closed the connection after its last reply: a new one, at once.
        if (std::optional<PortError> error = Connect()) {
            Fail(PortError{PortErrorKind::Dropped, m_name, error->sysErrno, {}});
            return false;
        }
    }
    return Send(std::vector<std::uint8_t>(data, data + count), false);
}

std::optional<PortError> TcpBackend::TakeFault() {
    std::optional<PortError> fault = std::move(m_fault);
    // Moving from an optional leaves it engaged; without the reset, Note would see a fault still
    // pending and drop new ones.
    m_fault.reset();
    return fault;
}

std::vector<LineNote> TcpBackend::TakeNotes() {
    std::vector<LineNote> notes;
    notes.swap(m_notes);
    return notes;
}
