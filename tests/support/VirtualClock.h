// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "link/Clock.h"

// A clock for tests: time moves only when Sleep or Advance is called. Paced, each move also
// takes that long for real, so a line thread on it takes the time a real line would.
class VirtualClock final : public Clock {
public:
    enum class Pace { Instant, Real };
    explicit VirtualClock(Pace pace = Pace::Instant) : m_pace(pace) {}

    std::uint32_t GetTickCount() override { return m_now.load(); }
    void Sleep(std::uint32_t ms) override {
        m_sleeps.fetch_add(1);
        Advance(ms);
    }
    void Advance(std::uint32_t ms) {
        if (m_pace == Pace::Real) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
        m_now.fetch_add(ms);
    }
    void Set(std::uint32_t now) { m_now.store(now); }
    // How often a thread slept on this clock: each is a wake-up on a real one.
    long Sleeps() const { return m_sleeps.load(); }

private:
    const Pace m_pace;
    std::atomic<std::uint32_t> m_now{0};
    std::atomic<long> m_sleeps{0};
};
