// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Writes the simulated meter mishandles, by register as the write request addresses it (not
// the address it is read back at). A write (function 6 or 16) touches every register from
// its start for its count.
struct WriteFaults {
    std::vector<std::uint16_t> refused;    // answered with exception 4, nothing done
    std::vector<std::uint16_t> forgotten;  // answered as done, the old value kept

    bool Any() const { return !refused.empty() || !forgotten.empty(); }
};

enum class FaultName {
    NotThis,  // some other fault
    Added,
    Bad,  // the right kind but no register 0..65535 after it
};

// Adds a fault named as metersim takes it: "refuse:REG" or "forget:REG", REG decimal or 0x
// hexadecimal.
FaultName AddWriteFault(std::string_view name, WriteFaults* faults);
