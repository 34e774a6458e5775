// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/Clock.h"
#include "link/SerialBackend.h"
#include "tests/support/VirtualClock.h"

class PortLog;

// A serial backend for tests, on a virtual clock. Bytes queued by the program are recorded
// as frames; replies become readable when the clock reaches their arrival time. Replies
// scripted one per frame come first; otherwise a responder answers (a meter model plugged in
// with UseMeter, as the real simulator does), or nothing does.
class FakeSerialBackend final : public SerialBackend {
public:
    explicit FakeSerialBackend(VirtualClock& clock);

    // SerialBackend
    std::optional<PortError> Open(const std::string& device, const LineSettings& settings) override;
    std::optional<PortError> Apply(const LineSettings& settings) override;
    void Close() override;
    bool IsOpen() const override { return m_open; }
    std::size_t BytesWaiting() override;
    std::vector<std::uint8_t> TakeAll() override;
    void DiscardInput() override;
    // Moves the virtual clock on to the next arrival or to the deadline.
    bool WaitReadable(std::uint32_t timeoutMs) override;
    bool Queue(const std::uint8_t* data, std::size_t count) override;
    std::optional<PortError> TakeFault() override;

    // --- scripting ---
    // Bytes that arrive delayMs after a frame was sent.
    struct Arrival {
        std::uint32_t delayMs;
        std::vector<std::uint8_t> bytes;
    };
    // Answers each frame the host sends at these line settings (tests/support/MeterLine.h
    // plugs a meter model in). An empty function removes it.
    using Responder = std::function<std::vector<Arrival>(const std::vector<std::uint8_t>& frame,
                                                         const LineSettings& host)>;
    void SetResponder(Responder responder) { m_responder = std::move(responder); }
    // The next frame gets these bytes (empty: silence), arriving delayMs after the send.
    // Scripted replies take precedence over the meter model.
    void ScriptReply(std::vector<std::uint8_t> bytes, std::uint32_t delayMs = 20);
    // Bytes readable at once (noise, stray bytes).
    void Inject(std::vector<std::uint8_t> bytes);
    // The next frame sent is lost with the line, as when a gateway closes the connection
    // after a request went out: the port closes with a fault that leaves the request in doubt.
    // `reached`: the meter got the request (and its reply is lost).
    void DropAfterNextSend(bool reached) {
        m_dropAfterSend = true;
        m_dropReached = reached;
    }
    // The next `times` openings fail with this error.
    void FailNextOpen(PortErrorKind kind, int times = 1);
    // From now on reads and writes fail as after an unplug, and openings find no device
    // until Replug().
    void Unplug();
    void Replug();
    bool Plugged() const { return !m_unplugged; }
    // Every call the program makes on the open line goes into this log (nullptr: none).
    void LogTo(PortLog* log) { m_log = log; }

    // --- inspection ---
    const std::vector<std::vector<std::uint8_t>>& Sent() const { return m_sent; }
    void ClearSent() { m_sent.clear(); }
    const std::string& Device() const { return m_device; }
    const LineSettings& Settings() const { return m_settings; }
    int OpenCount() const { return m_openCount; }
    int DiscardCount() const { return m_discards; }
    // Calls of WaitReadable: each is a wake-up on a real line.
    int WaitCount() const { return m_waits; }

private:
    struct Pending {
        std::uint32_t at;
        std::uint8_t byte;
    };
    void Deliver();
    // False when closed; after an unplug also leaves the fault and closes the port.
    bool Usable();

    VirtualClock& m_clock;
    Responder m_responder;
    PortLog* m_log = nullptr;
    bool m_open = false;
    // Pulled and put back from another thread than the line's, as a real adapter is.
    std::atomic<bool> m_unplugged{false};
    std::optional<PortError> m_fault;
    std::optional<PortErrorKind> m_failNextOpen;
    bool m_dropAfterSend = false;
    bool m_dropReached = false;
    int m_failOpens = 0;
    std::string m_device;
    LineSettings m_settings;
    std::deque<std::pair<std::vector<std::uint8_t>, std::uint32_t>> m_script;
    std::vector<Pending> m_inFlight;
    std::vector<std::uint8_t> m_received;
    std::vector<std::vector<std::uint8_t>> m_sent;
    int m_openCount = 0;
    int m_discards = 0;
    int m_waits = 0;
};
