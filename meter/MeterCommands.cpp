// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/MeterCommands.h"

const std::vector<SequenceStep>& EnergyClearSequence() {
    // The guard register opens the totals for writing and closes them again.
    static const std::vector<SequenceStep> steps = {
        {reg::kClearGuard, 1, false},
        {reg::kActiveEnergy, 0, false},
        {reg::kReactiveEnergy, 0, false},
        {reg::kClearGuard, 0, false},
    };
    return steps;
}

const std::vector<SequenceStep>& FactoryInitSequence() {
    // The line settings and the address change last, in that order; only the reply to the
    // address write decides whether the meter took the sequence. The guard stays open.
    static const std::vector<SequenceStep> steps = {
        {reg::kWiring, 0, false},        {reg::kClearGuard, 1, true}, {reg::kActiveEnergy, 0, true},
        {reg::kReactiveEnergy, 0, true}, {reg::kPreset1E, 0, true},   {reg::kPreset20, 3, true},
        {reg::kBaud, 3, false},          {reg::kParity, 0, false},    {reg::kAddress, 1, true},
    };
    return steps;
}
