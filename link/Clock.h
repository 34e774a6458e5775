// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Time seam: the real clock in the program, a virtual one in tests.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic clock; wraps around at 2^32.
    virtual std::uint32_t GetTickCount() = 0;
    // Block the calling thread for about ms milliseconds; processes no events.
    virtual void Sleep(std::uint32_t ms) = 0;
};

class SteadyClock final : public Clock {
public:
    std::uint32_t GetTickCount() override;
    void Sleep(std::uint32_t ms) override;
};
