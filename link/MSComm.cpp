// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/MSComm.h"

#include <cerrno>

#include "link/PortNames.h"

CMSComm::CMSComm(SerialBackend& backend) : m_backend(backend) {}

void CMSComm::SetCommPort(int port) {
    m_nPort = port;
    m_strPath.clear();
}

void CMSComm::SetCommPortPath(const std::string& path) {
    m_strPath = path;
}

bool CMSComm::SetSettings(const std::string& settings) {
    const std::optional<LineSettings> parsed = ParseSettingsText(settings);
    if (!parsed) {
        Record({PortErrorKind::Unsupported, PortLabel(), EINVAL, settings});
        return false;
    }
    if (m_backend.IsOpen()) {
        if (std::optional<PortError> error = m_backend.Apply(*parsed)) {
            Record(*error);
            NoteFault();
            return false;
        }
    }
    m_strSettings = settings;
    return true;
}

bool CMSComm::SetPortOpen(bool open) {
    NoteFault();
    if (!open) {
        m_backend.Close();
        m_held.clear();
        return true;
    }
    if (m_backend.IsOpen()) {
        return true;
    }
    const std::string device = DeviceName();
    if (device.empty()) {
        // No device behind this number: name the port as the user gave it.
        Record({PortErrorKind::NoDevice, PortLabel(), 0, {}});
        return false;
    }
    m_held.clear();
    // m_strSettings only ever holds a text that parsed.
    const LineSettings settings = ParseSettingsText(m_strSettings).value_or(LineSettings{});
    if (std::optional<PortError> error = m_backend.Open(device, settings)) {
        Record(*error);
        return false;
    }
    return true;
}

bool CMSComm::GetPortOpen() const {
    return m_backend.IsOpen();
}

void CMSComm::SetInputLen(std::int16_t length) {
    m_nInputLen = length;
}

void CMSComm::SetInBufferCount(std::int16_t count) {
    // Only emptying the receive buffer has a meaning; other counts change nothing.
    if (count != 0 || !CheckOpen()) {
        return;
    }
    m_held.clear();
    m_backend.DiscardInput();
    NoteFault();
}

int CMSComm::GetInBufferCount() {
    if (!CheckOpen()) {
        return 0;
    }
    const std::size_t waiting = m_held.size() + m_backend.BytesWaiting();
    NoteFault();
    return static_cast<int>(waiting);
}

bool CMSComm::WaitForInput(std::uint32_t timeoutMs) {
    if (!CheckOpen()) {
        return false;
    }
    if (!m_held.empty()) {
        return true;
    }
    const bool ready = m_backend.WaitReadable(timeoutMs);
    NoteFault();
    return ready;
}

bool CMSComm::WaitForMoreInput(std::size_t have, std::uint32_t timeoutMs) {
    if (!CheckOpen()) {
        return false;
    }
    const std::vector<std::uint8_t> fresh = m_backend.TakeAll();
    m_held.insert(m_held.end(), fresh.begin(), fresh.end());
    NoteFault();
    if (m_held.size() > have) {
        return true;
    }
    const bool ready = m_backend.WaitReadable(timeoutMs);
    NoteFault();
    return ready;
}

void CMSComm::SetOutput(const std::vector<std::uint8_t>& bytes) {
    if (!CheckOpen() || bytes.empty()) {
        return;
    }
    const bool queued = m_backend.Queue(bytes.data(), bytes.size());
    NoteFault();
    if (!queued) {
        Record({PortErrorKind::Other, PortLabel(), EIO, {}});
    }
}

std::vector<std::uint8_t> CMSComm::GetInput() {
    if (!CheckOpen()) {
        return {};
    }
    std::vector<std::uint8_t> input;
    input.swap(m_held);
    const std::vector<std::uint8_t> fresh = m_backend.TakeAll();
    input.insert(input.end(), fresh.begin(), fresh.end());
    NoteFault();
    const auto limit = static_cast<std::size_t>(m_nInputLen > 0 ? m_nInputLen : 0);
    if (limit > 0 && input.size() > limit) {
        m_held.assign(input.begin() + static_cast<std::ptrdiff_t>(limit), input.end());
        input.resize(limit);
    }
    return input;
}

std::string CMSComm::DeviceName() const {
    return m_strPath.empty() ? PortDeviceName(m_nPort) : m_strPath;
}

std::vector<LineNote> CMSComm::TakeNotes() {
    return m_backend.IsOpen() ? m_backend.TakeNotes() : std::vector<LineNote>{};
}

std::optional<PortError> CMSComm::TakeError() {
    NoteFault();
    std::optional<PortError> error = std::move(m_error);
    m_error.reset();
    return error;
}

void CMSComm::NoteFault() {
    if (std::optional<PortError> fault = m_backend.TakeFault()) {
        Record(std::move(*fault));
    }
}

// The first error is the cause; what fails after it (a port closed by a fault) adds nothing.
void CMSComm::Record(PortError error) {
    if (!m_error) {
        m_error = std::move(error);
    }
}

std::string CMSComm::PortLabel() const {
    const std::string device = DeviceName();
    return device.empty() ? std::to_string(m_nPort) : device;
}

bool CMSComm::CheckOpen() {
    if (m_backend.IsOpen()) {
        return true;
    }
    // A closed port has nothing to read and sends nothing; the cause (a failed opening,
    // an unplug) was already recorded when it happened, and ticks on a closed port must
    // not raise a new error every time.
    NoteFault();
    return false;
}
