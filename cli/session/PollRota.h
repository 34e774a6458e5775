// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace cli {

// Whose turn it is when watch polls several meters on one line. A round polls, in order,
// every meter that answered its last poll (or has not been polled yet), then at most one meter
// whose last poll failed: such a meter waits 1 s, 2 s, 4 s ... up to 60 s after its last
// attempt ended, and of those whose wait is over the one whose wait ended first gets the
// round's end. A round in which a meter has failed already tries none that waits, and a meter
// known to be silent (its last poll heard nothing) is tried without retries, so the others'
// gap is at most one round and one timeout once the dead meters are known. An answer ends the
// wait. One meter alone is polled at every turn. The times are given, never read here.
class PollRota {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    enum class Outcome {
        Answered,
        Failed,      // a reply that was no answer (bad CRC, exception, ...)
        Silent,      // nothing was heard from the meter
        LineFailed,  // the line itself failed (a port error): no fault of the meter's
    };

    struct Meter {
        std::uint8_t address = 0;
        long long polls = 0;
        long long failures = 0;
        int failedInARow = 0;
        bool silent = false;              // its last poll heard nothing at all
        std::chrono::seconds backoff{0};  // the wait after its last attempt; 0 when it answered
        TimePoint due{};                  // when it may be tried again
    };

    static constexpr std::chrono::seconds kFirstBackoff{1};
    static constexpr std::chrono::seconds kLongestBackoff{60};

    explicit PollRota(const std::vector<std::uint8_t>& addresses);

    std::size_t Size() const { return m_meters.size(); }
    const Meter& At(std::size_t i) const { return m_meters[i]; }
    const std::vector<Meter>& Meters() const { return m_meters; }

    // Whether meter i's wait is over at `now`.
    bool Due(std::size_t i, TimePoint now) const;
    // The earliest time any meter is due.
    TimePoint NextDue() const;

    // Starts a round; NextTurn then gives its meters one by one.
    void BeginRound();
    // The next meter to poll in this round at `now`; none when the round is over.
    std::optional<std::size_t> NextTurn(TimePoint now);
    // The extra attempts for meter i's reads: none once it is known to be silent (a retry of
    // a dead meter doubles what it costs the others), else `usual`.
    int Retries(std::size_t i, int usual) const;

    // A poll of meter i ended at `end`. A failure of the line starts no wait.
    void Polled(std::size_t i, Outcome outcome, TimePoint end);

private:
    bool Waits(std::size_t i) const;

    std::vector<Meter> m_meters;
    std::size_t m_cursor = 0;        // the next place of this round's pass over the list
    bool m_roundHadFailure = false;  // a meter failed in this round, or one that waits was tried
    std::vector<bool> m_polledInRound;
};

}  // namespace cli
