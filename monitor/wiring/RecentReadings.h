// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "meter/Reading.h"

// The last few decoded readings of the window's polling, for the wiring check to take their
// median. A reading at other settings (wiring mode, PT or CT) starts afresh: the values before
// a write say nothing of the meter after it.
class RecentReadings {
public:
    explicit RecentReadings(std::size_t capacity = 5) : m_capacity(capacity) {}

    void Add(const meter::Reading& reading);
    void Clear() { m_readings.clear(); }
    std::size_t Count() const { return m_readings.size(); }
    // The median of those kept; nullopt for none.
    std::optional<meter::Reading> Median() const;

private:
    std::size_t m_capacity;
    std::deque<meter::Reading> m_readings;
};
