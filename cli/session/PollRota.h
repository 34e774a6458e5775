// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cli {

// Whose turn it is when watch polls several meters on one line: each in turn, except one
// whose last polls failed, which waits 1 s, 2 s, 4 s ... up to 60 s after its last attempt
// ended, so that a dead meter costs the others one timeout a minute at most. An answer ends
// the wait. The times are given, never read here.
class PollRota {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    struct Meter {
        std::uint8_t address = 0;
        long long polls = 0;
        long long failures = 0;
        int failedInARow = 0;
        std::chrono::seconds backoff{0};  // the wait after its last attempt; 0 when it answered
        TimePoint due{};                  // when it may be tried again
    };

    static constexpr std::chrono::seconds kFirstBackoff{1};
    static constexpr std::chrono::seconds kLongestBackoff{60};

    explicit PollRota(const std::vector<std::uint8_t>& addresses);

    std::size_t Size() const { return m_meters.size(); }
    const Meter& At(std::size_t i) const { return m_meters[i]; }
    const std::vector<Meter>& Meters() const { return m_meters; }

    // Whether meter i is polled on a turn that comes at `now`.
    bool Due(std::size_t i, TimePoint now) const;
    // The earliest time any meter is due.
    TimePoint NextDue() const;

    // A poll of meter i ended at `end`. A failure of the line itself (a port error) is no
    // fault of the meter's and starts no wait.
    void Polled(std::size_t i, bool answered, bool lineFailed, TimePoint end);

private:
    std::vector<Meter> m_meters;
};

}  // namespace cli
