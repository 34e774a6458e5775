// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/session/PollRota.h"

#include <algorithm>

namespace cli {

PollRota::PollRota(const std::vector<std::uint8_t>& addresses)
    : m_polledInRound(addresses.size(), false) {
    for (const std::uint8_t address : addresses) {
        Meter meter;
        meter.address = address;
        m_meters.push_back(meter);
    }
}

bool PollRota::Due(std::size_t i, TimePoint now) const {
    return m_meters[i].due <= now;
}

PollRota::TimePoint PollRota::NextDue() const {
    TimePoint next = TimePoint::max();
    for (const Meter& meter : m_meters) {
        next = std::min(next, meter.due);
    }
    return next;
}

bool PollRota::Waits(std::size_t i) const {
    return m_meters.size() > 1 && m_meters[i].failedInARow > 0;
}

void PollRota::BeginRound() {
    m_cursor = 0;
    m_roundHadFailure = false;
    std::fill(m_polledInRound.begin(), m_polledInRound.end(), false);
}

std::optional<std::size_t> PollRota::NextTurn(TimePoint now) {
    while (m_cursor < m_meters.size()) {
        const std::size_t i = m_cursor++;
        if (!Waits(i)) {
            m_polledInRound[i] = true;
            return i;
        }
    }
    if (m_roundHadFailure) {
        return std::nullopt;
    }
    // At the round's end, so that whatever the order, no live meter's gap holds two of them.
    std::optional<std::size_t> pick;
    for (std::size_t i = 0; i < m_meters.size(); ++i) {
        if (Waits(i) && !m_polledInRound[i] && Due(i, now) &&
            (!pick || m_meters[i].due < m_meters[*pick].due)) {
            pick = i;
        }
    }
    if (pick) {
        m_roundHadFailure = true;
        m_polledInRound[*pick] = true;
    }
    return pick;
}

int PollRota::Retries(std::size_t i, int usual) const {
    return Waits(i) && m_meters[i].silent ? 0 : usual;
}

void PollRota::Polled(std::size_t i, Outcome outcome, TimePoint end) {
    Meter& meter = m_meters[i];
    ++meter.polls;
    meter.silent = outcome == Outcome::Silent;
    if (outcome == Outcome::Answered || outcome == Outcome::LineFailed) {
        meter.failures += outcome == Outcome::Answered ? 0 : 1;
        meter.failedInARow = 0;
        meter.silent = false;
        meter.backoff = std::chrono::seconds(0);
        meter.due = TimePoint{};
        return;
    }
    m_roundHadFailure = true;
    ++meter.failures;
    ++meter.failedInARow;
    // Doubling from 1 s: after the 7th failure in a row it stays at the longest.
    const int doublings = std::min(meter.failedInARow - 1, 6);
    meter.backoff = std::min(kFirstBackoff * (1 << doublings), kLongestBackoff);
    meter.due = end + meter.backoff;
}

}  // namespace cli
