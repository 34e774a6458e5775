// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/LineBackend.h"

#include "link/NetworkPort.h"

LineBackend::LineBackend(std::uint32_t connectTimeoutMs) : m_network(connectTimeoutMs) {}

std::optional<PortError> LineBackend::Open(const std::string& name, const LineSettings& settings) {
    SerialBackend* chosen = IsNetworkPortName(name) ? static_cast<SerialBackend*>(&m_network)
                                                    : static_cast<SerialBackend*>(&m_serial);
    if (chosen != m_active) {
        m_active->Close();
        (void)m_active->TakeFault();
        m_active = chosen;
    }
    return m_active->Open(name, settings);
}

std::optional<PortError> LineBackend::Apply(const LineSettings& settings) {
    return m_active->Apply(settings);
}

void LineBackend::Close() {
    m_active->Close();
}
