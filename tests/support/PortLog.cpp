// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/PortLog.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string HexBytes(const std::uint8_t* data, std::size_t count) {
    std::string text;
    char digits[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(data[i]));
        if (i > 0) {
            text += ' ';
        }
        text += digits;
    }
    return text;
}

std::string SettingsOf(const LineSettings& s) {
    return std::to_string(s.baud) + ',' + s.parity + ',' + std::to_string(s.dataBits) + ',' +
           std::to_string(s.stopBits);
}

}  // namespace

PortLog::PortLog(Clock& clock) : m_clock(clock) {}

void PortLog::WatchBuffer(const std::uint8_t* buffer, std::size_t size) {
    m_buffer = buffer;
    m_bufferSize = size;
}

void PortLog::WatchState(std::function<std::string()> state) {
    m_state = std::move(state);
}

void PortLog::Clear() {
    m_events.clear();
    m_times.clear();
    m_states.clear();
    m_pending.reset();
    m_waitEnds.reset();
    m_origin = m_clock.GetTickCount();
}

void PortLog::Read(const std::vector<std::uint8_t>& bytes) {
    Add("read");
    m_pending = PendingRead{m_events.size() - 1, bytes, BufferStart(bytes.size())};
}

void PortLog::Send(const std::uint8_t* data, std::size_t count) {
    Add("send " + HexBytes(data, count));
}

void PortLog::Wait(std::uint32_t ms) {
    const std::uint32_t now = m_clock.GetTickCount();
    if (m_waitEnds && *m_waitEnds == now) {
        m_waitMs += ms;
        m_events.back() = "wait " + std::to_string(m_waitMs);
    } else {
        Add("wait " + std::to_string(ms));
        m_waitMs = ms;
    }
    m_waitEnds = now + ms;
}

void PortLog::Open(const LineSettings& settings, bool refused) {
    Add("open " + SettingsOf(settings) + (refused ? " refused" : ""));
}

void PortLog::Apply(const LineSettings& settings) {
    Add("apply " + SettingsOf(settings));
}

void PortLog::Close() {
    Add("close");
}

void PortLog::Discard() {
    Add("discard");
}

void PortLog::Note(const std::string& text) {
    Add(text);
}

std::vector<std::string> PortLog::Lines() {
    Settle();
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        std::string line = std::to_string(m_times[i]) + ": " + m_events[i];
        if (!m_states[i].empty()) {
            line += " (" + m_states[i] + ")";
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void PortLog::Add(const std::string& event) {
    Settle();
    m_waitEnds.reset();
    m_events.push_back(event);
    m_times.push_back(m_clock.GetTickCount() - m_origin);
    m_states.push_back(m_state ? m_state() : std::string());
}

// Names the last read, now that the program has done with its bytes whatever it does.
void PortLog::Settle() {
    if (!m_pending) {
        return;
    }
    const PendingRead read = std::move(*m_pending);
    m_pending.reset();
    const std::size_t n = read.bytes.size();
    std::string kind = "read";
    if (n > 0 && m_buffer != nullptr) {
        const std::vector<std::uint8_t> start(
            read.bytes.begin(),
            read.bytes.begin() + static_cast<std::ptrdiff_t>(std::min(n, m_bufferSize)));
        if (BufferStart(n) != start) {
            kind = "flush";
        } else if (read.before != start) {
            kind = "collect";
        }
        // Otherwise the buffer already began with these bytes: nothing tells the two apart.
    }
    m_events[read.line] = kind + " " + std::to_string(n);
}

std::vector<std::uint8_t> PortLog::BufferStart(std::size_t count) const {
    if (m_buffer == nullptr) {
        return {};
    }
    return {m_buffer, m_buffer + std::min(count, m_bufferSize)};
}
