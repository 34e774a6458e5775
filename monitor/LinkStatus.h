// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/FailureReason.h"
#include "res/TextLookup.h"

// The lamp of the status strip.
enum class Lamp {
    Off,   // grey: timer 1 is not running or the port is closed
    Good,  // green: the last timer-1 tick decoded a measurement reply
    Bad,   // red: it did not
};

// The texts of the status strip.
struct StripTexts {
    std::string ticks;
    std::string failed;
    std::string share;
    std::string lastReply;
    std::string reason;
};

// What the window knows about the line: the outcome of the timer-1 ticks, and whether it is
// polling at all. Decides the lamp and when the measurement boxes are stale.
class LinkStatus {
public:
    // One timer-1 tick ended at wall time atMs; `verdict` says why nothing was decoded.
    void PollTick(bool decoded, const ReplyVerdict& verdict, std::int64_t atMs);
    // Whether timer 1 runs and the port is open.
    void SetLine(bool timerRunning, bool portOpen);

    Lamp CurrentLamp() const;
    // The boxes show old values: the last two ticks decoded nothing, or nothing is polled;
    // they are fresh again with the next decoded reply.
    bool Stale() const { return m_stale; }
    std::optional<std::int64_t> LastDecodedMs() const { return m_lastDecodedMs; }
    // The outcome of the last tick: nullopt before the first tick (and after polling starts
    // again), a verdict with reason None after a decoded reply.
    const std::optional<ReplyVerdict>& LastTick() const { return m_lastTick; }

    // The strip's texts; the counters are the window's texts of 1114 to 1116.
    StripTexts Texts(const std::string& ticks, const std::string& failed, const std::string& share,
                     int offsetSeconds, TextLookup lookup = SourceText) const;

private:
    bool Polling() const { return m_timerRunning && m_portOpen; }

    bool m_timerRunning = false;
    bool m_portOpen = false;
    bool m_stale = true;
    int m_failedInRow = 0;
    std::optional<ReplyVerdict> m_lastTick;
    std::optional<std::int64_t> m_lastDecodedMs;
};
