// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "core/FailureReason.h"
#include "core/LineSweep.h"

// What the window's search for a meter is asked to try, as its dialog hands it back.
struct FindChoices {
    int baud = 0;     // a known baud rate, 0 for every rate
    int parity = -1;  // a known parity index (0 none, 1 odd, 2 even), -1 for every parity
    int from = 1;
    int to = 247;
    std::uint32_t waitMs = 100;  // each probe's wait for its reply

    bool operator==(const FindChoices&) const = default;
};

// The waits a probe is asked for when nothing else is known: on a serial line, as meterctl
// scan's; through a gateway, which adds its own round trip and answers a silent address only
// after its own timeout.
inline constexpr std::uint32_t kSerialProbeWaitMs = 100;
inline constexpr int kFirstMeterAddress = 1;
inline constexpr int kLastMeterAddress = 247;

// The line settings the search tries, in the plan's order. Through a gateway the line
// settings are the gateway's serial side: the one in force, only.
std::vector<LineSetting> FindLines(const FindChoices& choices, bool network,
                                   const LineSetting& inForce);

// The wait a begun reply is given however short the probe's wait: the normal one.
std::uint32_t BegunReplyWaitMs(std::uint32_t waitMs, bool network);

// What one probe's answer says about its address.
enum class ProbeAnswer {
    Meter,   // a reply, or an exception from the meter itself
    Nobody,  // silence, or a gateway's exception 11 (its target did not answer)
    NoPath,  // a gateway's exception 10: it has no path to that address
};
ProbeAnswer JudgeProbe(bool found, const ReplyVerdict& verdict, bool network);

// Gateways give exception 10 for unit ids they do not map: the search gives up only when
// each of its first addresses got it, not when some address further on does.
class NoPathWatch {
public:
    explicit NoPathWatch(int addresses) : m_addresses(addresses) {}
    void Note(ProbeAnswer answer);
    bool GiveUp() const;
    int Probes() const { return m_probes; }

private:
    int m_addresses;
    int m_probes = 0;
    int m_noPath = 0;
};
