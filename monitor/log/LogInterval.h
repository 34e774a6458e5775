// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// How often the log takes a row: for every poll (0), or once per 1, 10 or 60 seconds of wall
// time, on the second, the ten seconds or the minute. An interval's row is its last poll's,
// as it was polled; nothing is averaged.
std::span<const int> LogIntervals();
// The interval, when it is one of LogIntervals(); every poll otherwise.
int LogIntervalOrEveryPoll(int seconds);

// Picks the rows of the log: every poll's, or holds each poll's row until a poll of a later
// interval shows that it was its interval's last.
class LogRowPicker {
public:
    explicit LogRowPicker(int seconds = 0) : m_seconds(LogIntervalOrEveryPoll(seconds)) {}

    // A poll at wall time `ms` with its row: the row due now, if any (this one for every
    // poll; else the last of an interval that has ended).
    std::optional<std::string> Poll(std::int64_t ms, std::string row);
    // Logging ends: the row held, the last poll of its interval so far.
    std::optional<std::string> Flush();

    int Seconds() const { return m_seconds; }

private:
    int m_seconds;
    std::int64_t m_heldInterval = 0;
    std::optional<std::string> m_held;
};
