// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/PortError.h"
#include "link/SerialBackend.h"

// The communications control: nine property accessors over a SerialBackend.
// A failing accessor records an error that TakeError() hands out once; nothing throws.
// Reading, emptying or writing a closed port does nothing and records no error.
class CMSComm {
public:
    explicit CMSComm(SerialBackend& backend);

    // Port by number (PortDeviceName) for the next opening.
    void SetCommPort(int port);
    // Port by device path for the next opening; an empty path falls back to the number.
    void SetCommPortPath(const std::string& path);
    // Stored for the next opening; applied at once when the port is open.
    // Returns false (error recorded) for a malformed text or settings the device refuses.
    bool SetSettings(const std::string& settings);
    // TRUE opens with the current port and settings, FALSE closes. Returns false on failure.
    bool SetPortOpen(bool open);
    bool GetPortOpen() const;
    // 0: every read of Input returns all bytes waiting (the only mode used).
    void SetInputLen(std::int16_t length);
    // 0 discards everything waiting.
    void SetInBufferCount(std::int16_t count);
    int GetInBufferCount();
    void SetOutput(const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> GetInput();

    // Blocks until input is waiting or timeoutMs have passed; true when input is waiting.
    bool WaitForInput(std::uint32_t timeoutMs);
    // Blocks until more than `have` bytes are waiting or timeoutMs have passed; true when more
    // are. What is waiting moves off the line into the control's own buffer meanwhile, so
    // that the line tells of new bytes alone; the count and the input stay what they were.
    bool WaitForMoreInput(std::size_t have, std::uint32_t timeoutMs);
    // The settings text the port uses (or will use at its next opening).
    const std::string& GetSettings() const { return m_strSettings; }
    // True while an error is pending (TakeError has not handed it out yet).
    bool HasError() const { return m_error.has_value(); }

    // The device the next opening uses (or the open one uses).
    std::string DeviceName() const;
    // What the line noticed beside its bytes (a gateway's late replies, bad frames), handed
    // out once; nothing on a closed port.
    std::vector<LineNote> TakeNotes();
    // The error of the last failing accessor, or a line fault of the backend; handed out once.
    std::optional<PortError> TakeError();

private:
    void NoteFault();
    void Record(PortError error);
    bool CheckOpen();
    std::string PortLabel() const;  // the device, or the number as given when it names none

    SerialBackend& m_backend;
    int m_nPort = 0;
    std::string m_strPath;
    std::string m_strSettings = "9600,N,8,2";
    std::int16_t m_nInputLen = 0;
    std::vector<std::uint8_t> m_held;  // taken from the line but beyond InputLen
    std::optional<PortError> m_error;
};
