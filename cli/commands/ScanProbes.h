// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "cli/session/MeterSession.h"

namespace cli {

// What an answer to a probe says of its address.
enum class ProbeAnswer {
    Meter,    // a reply, or a meter's refusal
    Nobody,   // silence, or a gateway's exception 11: nobody answered behind it
    NoPath,   // a gateway's exception 10: it has no path to the line
    Garbled,  // bytes that are no answer to the probe
};
ProbeAnswer JudgeProbe(const ExchangeOutcome& probe);

// The one-register probe at the normal wait.
ExchangeOutcome NormalProbe(MeterSession& session, std::uint8_t address, std::uint32_t timeoutMs,
                            int retries);

// Probes of a serial line at a short wait (the reply's time on the wire + 30 ms), made safe by
// going back. On an RS-485 pair a meter slower than that wait answers while a later probe is
// on the wire: both frames are garbled, or its reply is lost to an adapter deaf while it
// sends. So any byte no probe explains sends the scan back over every address probed in the
// window a late reply can come from (300 ms, and the request's and reply's time) at the
// normal wait, and so does the end of a line's probes; a meter is taken only from an answer
// at the normal wait. The port is raw with parity and breaks not ignored, so a framing error
// or a break reaches us as a 0 byte, and a parity error as a wrong one: stray bytes all.
class QuickProbes {
public:
    QuickProbes(MeterSession& session, std::uint32_t normalTimeoutMs);

    // The short wait at a baud rate, and whether it is shorter than the normal one.
    static std::uint32_t ShortWaitMs(int baud);
    bool Worth(int baud) const;

    // An answer at the normal wait: to probe `index` of the plan.
    struct Answer {
        std::size_t index;
        std::uint8_t address;
        ExchangeOutcome outcome;
    };
    // A quick probe of plan index `index`: the answers at the normal wait it led to (its own
    // confirmation, or the probes gone back over), in the order made. A port error ends them.
    std::vector<Answer> Probe(std::size_t index, std::uint8_t address);
    // Every probe still inside the window again, at the normal wait: before the line changes
    // and at the end.
    std::vector<Answer> Settle();
    // How often stray bytes sent the scan back.
    int WentBack() const { return m_wentBack; }

private:
    struct Sent {
        std::size_t index;
        std::uint8_t address;
        std::chrono::steady_clock::time_point at;
    };
    // Again at the normal wait, each of `sent`; stops after a port error.
    std::vector<Answer> Again(const std::vector<Sent>& sent);

    MeterSession& m_session;
    std::uint32_t m_timeoutMs;
    std::deque<Sent> m_recent;
    int m_wentBack = 0;
};

}  // namespace cli
