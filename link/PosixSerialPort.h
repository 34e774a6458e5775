// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "link/SerialBackend.h"

// A serial device on termios: raw 8-bit line, non-blocking, held exclusively. A device another
// process holds (its exclusive flag, our lock, or merely open) is refused as Busy, naming the
// processes found holding it.
// A write that cannot be queued within a bounded time leaves a fault of kind SendTimeout and the
// port open; a vanished device (EIO, ENXIO, ENODEV, or a hang-up) closes it with kind Gone.
class PosixSerialPort final : public SerialBackend {
public:
    PosixSerialPort() = default;
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    std::optional<PortError> Open(const std::string& device, const LineSettings& settings) override;
    std::optional<PortError> Apply(const LineSettings& settings) override;
    void Close() override;
    bool IsOpen() const override { return m_fd >= 0; }
    std::size_t BytesWaiting() override;
    std::vector<std::uint8_t> TakeAll() override;
    void DiscardInput() override;
    bool WaitReadable(std::uint32_t timeoutMs) override;
    bool Queue(const std::uint8_t* data, std::size_t count) override;
    std::optional<PortError> TakeFault() override;

    // Longest time Queue waits for room in the output queue.
    static constexpr int kQueueTimeoutMs = 2000;

private:
    std::optional<PortError> Configure(const LineSettings& settings);
    // Records the errno of a failed call on the open port; closes it when the device is gone.
    void Fail(int sysErrno);
    void FailGone(int sysErrno);
    bool HungUp();

    int m_fd = -1;
    bool m_ownsExclusive = false;  // TIOCEXCL was set by this port
    std::string m_device;
    std::optional<PortError> m_fault;
};
