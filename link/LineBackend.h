// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "link/PosixSerialPort.h"
#include "link/SerialBackend.h"
#include "link/TcpBackend.h"

// The backend for any port name the user may give: a gateway for rtu+tcp:// and tcp:// names
// (TcpBackend), a serial device for every other (PosixSerialPort). Each opening chooses by
// the name, so one program can move between the two with a settings command.
class LineBackend final : public SerialBackend {
public:
    explicit LineBackend(std::uint32_t connectTimeoutMs = TcpBackend::kDefaultConnectTimeoutMs);

    std::optional<PortError> Open(const std::string& name, const LineSettings& settings) override;
    std::optional<PortError> Apply(const LineSettings& settings) override;
    void Close() override;
    bool IsOpen() const override { return m_active->IsOpen(); }
    std::size_t BytesWaiting() override { return m_active->BytesWaiting(); }
    std::vector<std::uint8_t> TakeAll() override { return m_active->TakeAll(); }
    void DiscardInput() override { m_active->DiscardInput(); }
    bool WaitReadable(std::uint32_t timeoutMs) override {
        return m_active->WaitReadable(timeoutMs);
    }
    bool Queue(const std::uint8_t* data, std::size_t count) override {
        return m_active->Queue(data, count);
    }
    std::optional<PortError> TakeFault() override { return m_active->TakeFault(); }
    std::vector<LineNote> TakeNotes() override { return m_active->TakeNotes(); }

    TcpBackend& Network() { return m_network; }

private:
    PosixSerialPort m_serial;
    TcpBackend m_network;
    SerialBackend* m_active = &m_serial;
};
