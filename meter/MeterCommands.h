// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "meter/MeterMap.h"

// One write of a fixed sequence and whether the reply is collected after its wait.
struct SequenceStep {
    std::uint16_t reg;
    std::uint16_t value;
    bool collect;
};
// The four writes of the energy clear (sent with plain sleeps, nothing collected).
const std::vector<SequenceStep>& EnergyClearSequence();
// The nine writes of the factory initialisation.
const std::vector<SequenceStep>& FactoryInitSequence();
