// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/LineNote.h"
#include "link/PortError.h"
#include "link/SettingsText.h"

// The one transport seam: everything above talks to a serial line only through this.
// Failing operations on an open port (device gone) close the port and leave a fault that
// TakeFault() hands out once.
class SerialBackend {
public:
    virtual ~SerialBackend() = default;

    virtual std::optional<PortError> Open(const std::string& device,
                                          const LineSettings& settings) = 0;
    // Reconfigure the open port at once.
    virtual std::optional<PortError> Apply(const LineSettings& settings) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // Bytes received and not yet taken; 0 when closed or on a fault.
    virtual std::size_t BytesWaiting() = 0;
    // Every byte waiting, removed from the receive queue.
    virtual std::vector<std::uint8_t> TakeAll() = 0;
    // Drop everything received and not yet taken.
    virtual void DiscardInput() = 0;
    // Block until at least one byte is waiting or timeoutMs have passed, whichever is first;
    // true when bytes are waiting. A closed port returns false at once.
    virtual bool WaitReadable(std::uint32_t timeoutMs) = 0;
    // Queue bytes for transmission, in order; returns once all are queued.
    virtual bool Queue(const std::uint8_t* data, std::size_t count) = 0;

    // A fault met by a read or write since the last call (the port is then closed).
    virtual std::optional<PortError> TakeFault() = 0;
    // What the line noticed beside its bytes since the last call, oldest first; a serial
    // line notices nothing of the kind.
    virtual std::vector<LineNote> TakeNotes() { return {}; }
};
