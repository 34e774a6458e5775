// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AddressRun.h"

#include <algorithm>

Heard JudgeHeard(int count, int found, int replyLength) {
    if (count <= 0) {
        return Heard::Nothing;
    }
    return found == 0 && count == replyLength ? Heard::OneMeter : Heard::Unclear;
}

AddressRun::AddressRun(std::uint8_t firstAddress, std::optional<int> count)
    : m_first(firstAddress), m_count(count) {}

AddressRun::Step AddressRun::After(Heard heard, std::uint8_t held) {
    Step step;
    if (heard == Heard::Nothing || Done()) {
        m_said = Step::Kind::Wait;
        return step;
    }
    if (heard == Heard::Unclear) {
        step.kind = m_said == Step::Kind::TwoMeters ? Step::Kind::Wait : Step::Kind::TwoMeters;
        m_said = Step::Kind::TwoMeters;
        return step;
    }
    if (GivenEarlier(held)) {
        step.kind =
            m_said == Step::Kind::AlreadyGiven ? Step::Kind::Wait : Step::Kind::AlreadyGiven;
        step.address = held;
        m_said = Step::Kind::AlreadyGiven;
        return step;
    }
    m_said = Step::Kind::Write;
    step.kind = Step::Kind::Write;
    step.address = *NextAddress();
    return step;
}

void AddressRun::Given(std::uint8_t address) {
    m_given.push_back(address);
}

std::optional<std::uint8_t> AddressRun::NextAddress() const {
    const int next = m_first + static_cast<int>(m_given.size());
    if ((m_count && static_cast<int>(m_given.size()) >= *m_count) || next > 255) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(next);
}

bool AddressRun::GivenEarlier(std::uint8_t address) const {
    return std::find(m_given.begin(), m_given.end(), address) != m_given.end();
}
