// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/Clock.h"
#include "link/SerialBackend.h"

// What the program did to the line, in order, each call with its time on the virtual clock
// (in ms since the last Clear). The fake line and the logging clock write into it; a test can
// add events of its own (a dialog or message box opening) to the same sequence.
//
// Reading the input is one call for a flush and for a collection alike. Which one it was
// shows only afterwards: a collection copies what it read into the receive buffer, a flush
// drops it. So with a receive buffer watched, each read is named by what became of its bytes
// once the program makes its next move: "collect n", "flush n", or "read 0" when nothing was
// waiting (then the two cannot differ).
class PortLog {
public:
    explicit PortLog(Clock& clock);

    // The receive buffer that collections copy into, from index 0.
    void WatchBuffer(const std::uint8_t* buffer, std::size_t size);
    // Appended to every line, in parentheses: the state around the line at that moment.
    void WatchState(std::function<std::string()> state);

    // Empties the log; times count from now.
    void Clear();

    // Port and clock calls.
    void Read(const std::vector<std::uint8_t>& bytes);
    void Send(const std::uint8_t* data, std::size_t count);
    // Successive sleeps with nothing in between make one wait.
    void Wait(std::uint32_t ms);
    void Open(const LineSettings& settings, bool refused);
    void Apply(const LineSettings& settings);
    void Close();
    void Discard();

    // An event of the test's own.
    void Note(const std::string& text);

    // "<ms>: <event> (<state>)" per line.
    std::vector<std::string> Lines();

private:
    struct PendingRead {
        std::size_t line;
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint8_t> before;  // the buffer's start when the bytes were read
    };
    void Add(const std::string& event);
    void Settle();
    std::vector<std::uint8_t> BufferStart(std::size_t count) const;

    Clock& m_clock;
    std::uint32_t m_origin = 0;
    const std::uint8_t* m_buffer = nullptr;
    std::size_t m_bufferSize = 0;
    std::function<std::string()> m_state;
    std::vector<std::string> m_events;
    std::vector<std::uint32_t> m_times;
    std::vector<std::string> m_states;
    std::optional<PendingRead> m_pending;
    std::optional<std::uint32_t> m_waitEnds;  // end of the wait that is the last line
    std::uint32_t m_waitMs = 0;
};

// The clock the program gets in a test that logs: the test's clock, with every sleep logged.
class LoggingClock final : public Clock {
public:
    LoggingClock(Clock& clock, PortLog& log) : m_clock(clock), m_log(log) {}
    std::uint32_t GetTickCount() override { return m_clock.GetTickCount(); }
    void Sleep(std::uint32_t ms) override {
        m_log.Wait(ms);
        m_clock.Sleep(ms);
    }

private:
    Clock& m_clock;
    PortLog& m_log;
};
