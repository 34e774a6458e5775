// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "link/Clock.h"

// A clock for tests: time moves only when Sleep or Advance is called.
class VirtualClock final : public Clock {
public:
    std::uint32_t GetTickCount() override { return m_now; }
    void Sleep(std::uint32_t ms) override { m_now += ms; }
    void Advance(std::uint32_t ms) { m_now += ms; }
    void Set(std::uint32_t now) { m_now = now; }

private:
    std::uint32_t m_now = 0;
};
