// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/FailureReason.h"
#include "res/TextLookup.h"

// The lamp of the status strip.
enum class Lamp {
    Off,      // grey: timer 1 is not running or the port is closed
    Good,     // green: the last timer-1 tick decoded a measurement reply on a clean line
    Skipped,  // amber: it did, but only after skipping bytes (noise, an echo, late bytes)
    Bad,      // red: it did not
};

// The texts of the status strip.
struct StripTexts {
    std::string ticks;
    std::string failed;
    std::string share;
    std::string probes;  // empty while no address was probed
    std::string lastReply;
    std::string reason;
    std::string lampTip;
};

// The counts of the strip (ticks, failed, share), the rest empty.
StripTexts CountTexts(long long polls, long long failed, TextLookup lookup = SourceText);

// What the window knows about the line: the outcome of the timer-1 ticks and of the scan's
// probes, and whether it is polling or scanning at all. Decides the lamp and when the
// measurement boxes are stale, and keeps the strip's own counts, which only a reset clears.
class LinkStatus {
public:
    // One timer-1 tick ended at wall time atMs; `verdict` says why nothing was decoded;
    // `skippedBytes` the most bytes a search passed over before the reply it found.
    void PollTick(bool decoded, const ReplyVerdict& verdict, std::int64_t atMs,
                  int skippedBytes = 0);
    // The scan begins at address 1.
    void ScanStarted();
    // One probe of the scan; `found` when a meter answered at `address`.
    void ProbeTick(int address, bool found);
    // Whether timer 1 runs and the port is open; whether timer 2 (the scan) runs.
    void SetLine(bool timerRunning, bool portOpen, bool scanning = false);
    // The host's line settings, which the advice after silent polls or a silent pass names.
    void SetLineSettings(int baud, int parity);
    // The line is a gateway's connection (rtu+tcp://, tcp://), not a serial port.
    void SetNetworkLine(bool network) { m_network = network; }
    // The strip's counts start again from 0.
    void ResetCounts();

    Lamp CurrentLamp() const;
    // The boxes show old values: the last two ticks decoded nothing, or nothing is polled;
    // they are fresh again with the next decoded reply.
    bool Stale() const { return m_stale; }
    std::optional<std::int64_t> LastDecodedMs() const { return m_lastDecodedMs; }
    // The outcome of the last tick: nullopt before the first tick (and after polling starts
    // again), a verdict with reason None after a decoded reply.
    const std::optional<ReplyVerdict>& LastTick() const { return m_lastTick; }
    long long Polls() const { return m_polls; }
    long long FailedPolls() const { return m_failed; }
    long long Probes() const { return m_probes; }
    // The address the scan found a meter at, until polling starts or a scan begins.
    std::optional<int> FoundAddress() const { return m_found; }
    // Passes over every address without an answer since the scan began.
    int SilentPasses() const { return m_silentPasses; }

    StripTexts Texts(int offsetSeconds, TextLookup lookup = SourceText) const;

private:
    bool Polling() const { return m_timerRunning && m_portOpen; }
    std::string Reason(TextLookup lookup) const;
    std::string SilentPassText(TextLookup lookup) const;
    std::string SilentPollsText(TextLookup lookup) const;

    bool m_timerRunning = false;
    bool m_portOpen = false;
    bool m_scanning = false;
    bool m_stale = true;
    int m_failedInRow = 0;
    int m_silentInRow = 0;  // of those, the polls that got no reply at all
    int m_skipped = 0;      // by the last tick
    std::optional<ReplyVerdict> m_lastTick;
    std::optional<std::int64_t> m_lastDecodedMs;
    long long m_polls = 0;
    long long m_failed = 0;
    long long m_probes = 0;
    std::optional<int> m_found;
    int m_silentPasses = 0;
    int m_baud = 9600;
    int m_parity = 0;
    bool m_network = false;
};
