// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FakeSerialBackend.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "tests/support/PortLog.h"

namespace {

int ErrnoOf(PortErrorKind kind) {
    switch (kind) {
        case PortErrorKind::NoDevice:
            return ENOENT;
        case PortErrorKind::Permission:
            return EACCES;
        case PortErrorKind::Busy:
            return EBUSY;
        case PortErrorKind::Unsupported:
            return EINVAL;
        case PortErrorKind::Gone:
            return EIO;
        case PortErrorKind::NotOpen:
            return 0;
        case PortErrorKind::NotSerial:
            return ENOTTY;
        case PortErrorKind::SendTimeout:
            return ETIMEDOUT;
        case PortErrorKind::BadAddress:
            return EINVAL;
        case PortErrorKind::HostUnknown:
            return 0;
        case PortErrorKind::Refused:
            return ECONNREFUSED;
        case PortErrorKind::Unreachable:
            return ETIMEDOUT;
        case PortErrorKind::Dropped:
            return ECONNRESET;
        case PortErrorKind::Other:
            break;
    }
    return EIO;
}

}  // namespace

FakeSerialBackend::FakeSerialBackend(VirtualClock& clock) : m_clock(clock) {}

std::optional<PortError> FakeSerialBackend::Open(const std::string& device,
                                                 const LineSettings& settings) {
    // Recorded for failed attempts too, so a test can tell what was tried.
    m_device = device;
    m_settings = settings;
    if (m_log != nullptr) {
        m_log->Open(settings, m_failNextOpen.has_value());
    }
    if (m_failNextOpen) {
        const PortErrorKind kind = *m_failNextOpen;
        if (--m_failOpens <= 0) {
            m_failNextOpen.reset();
        }
        m_open = false;
        return PortError{kind, device, ErrnoOf(kind), {}};
    }
    if (m_unplugged) {
        m_open = false;
        return PortError{PortErrorKind::NoDevice, device, ENOENT, {}};
    }
    // Bytes that were on their way while the port was closed are lost, as on a real line.
    m_open = true;
    m_inFlight.clear();
    m_received.clear();
    ++m_openCount;
    return std::nullopt;
}

std::optional<PortError> FakeSerialBackend::Apply(const LineSettings& settings) {
    if (!m_open) {
        return PortError{PortErrorKind::NotOpen, m_device, 0, {}};
    }
    m_settings = settings;
    if (m_log != nullptr) {
        m_log->Apply(settings);
    }
    return std::nullopt;
}

void FakeSerialBackend::Close() {
    if (m_log != nullptr) {
        m_log->Close();
    }
    m_open = false;
}

std::size_t FakeSerialBackend::BytesWaiting() {
    if (!Usable()) {
        return 0;
    }
    Deliver();
    return m_received.size();
}

std::vector<std::uint8_t> FakeSerialBackend::TakeAll() {
    if (!Usable()) {
        return {};
    }
    Deliver();
    std::vector<std::uint8_t> bytes;
    bytes.swap(m_received);
    if (m_log != nullptr) {
        m_log->Read(bytes);
    }
    return bytes;
}

void FakeSerialBackend::DiscardInput() {
    if (!Usable()) {
        return;
    }
    Deliver();
    m_received.clear();
    ++m_discards;
    if (m_log != nullptr) {
        m_log->Discard();
    }
}

bool FakeSerialBackend::WaitReadable(std::uint32_t timeoutMs) {
    ++m_waits;
    if (!Usable()) {
        return false;
    }
    Deliver();
    if (!m_received.empty()) {
        return true;
    }
    const std::uint32_t now = m_clock.GetTickCount();
    std::uint32_t wait = timeoutMs;
    for (const Pending& pending : m_inFlight) {
        wait = std::min(wait, pending.at - now);  // due ones were delivered above
    }
    m_clock.Advance(wait);
    Deliver();
    return !m_received.empty();
}

bool FakeSerialBackend::Queue(const std::uint8_t* data, std::size_t count) {
    if (!Usable() || (data == nullptr && count > 0)) {
        return false;
    }
    m_sent.emplace_back(data, data + count);
    if (m_log != nullptr) {
        m_log->Send(data, count);
    }
    const std::uint32_t sentAt = m_clock.GetTickCount();
    if (m_dropAfterSend) {
        m_dropAfterSend = false;
        if (m_dropReached && m_responder) {
            (void)m_responder(m_sent.back(), m_settings);
        }
        m_fault = PortError{PortErrorKind::Dropped, m_device, 0, {}};
        m_fault->requestInDoubt = true;
        m_open = false;
        return true;
    }
    if (!m_script.empty()) {
        auto [bytes, delayMs] = std::move(m_script.front());
        m_script.pop_front();
        for (const std::uint8_t byte : bytes) {
            m_inFlight.push_back({sentAt + delayMs, byte});
        }
        return true;
    }
    if (m_responder) {
        for (const Arrival& arrival : m_responder(m_sent.back(), m_settings)) {
            for (const std::uint8_t byte : arrival.bytes) {
                m_inFlight.push_back({sentAt + arrival.delayMs, byte});
            }
        }
        return true;
    }
    return true;
}

std::optional<PortError> FakeSerialBackend::TakeFault() {
    std::optional<PortError> fault = m_fault;
    m_fault.reset();
    return fault;
}

void FakeSerialBackend::ScriptReply(std::vector<std::uint8_t> bytes, std::uint32_t delayMs) {
    m_script.emplace_back(std::move(bytes), delayMs);
}

void FakeSerialBackend::Inject(std::vector<std::uint8_t> bytes) {
    m_received.insert(m_received.end(), bytes.begin(), bytes.end());
}

void FakeSerialBackend::FailNextOpen(PortErrorKind kind, int times) {
    m_failNextOpen = kind;
    m_failOpens = times;
}

void FakeSerialBackend::Unplug() {
    m_unplugged = true;
}

void FakeSerialBackend::Replug() {
    m_unplugged = false;
}

bool FakeSerialBackend::Usable() {
    if (!m_open) {
        return false;
    }
    if (m_unplugged) {
        if (!m_fault) {
            m_fault = PortError{PortErrorKind::Gone, m_device, EIO, {}};
        }
        m_open = false;
        return false;
    }
    return true;
}

void FakeSerialBackend::Deliver() {
    const std::uint32_t now = m_clock.GetTickCount();
    std::vector<Pending> later;
    for (const Pending& pending : m_inFlight) {
        // Signed distance, so a reply due just after the tick counter wraps still waits.
        if (static_cast<std::int32_t>(now - pending.at) >= 0) {
            m_received.push_back(pending.byte);
        } else {
            later.push_back(pending);
        }
    }
    m_inFlight.swap(later);
}
