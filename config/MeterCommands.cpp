#include "config/MeterCommands.h"

std::optional<std::uint16_t> MeterBaudCode(int baud) {
    switch (baud) {
        case 1200:
            return 0;
        case 2400:
            return 1;
        case 4800:
            return 2;
        case 9600:
            return 3;
        case 19200:
            return 4;
        default:
            return std::nullopt;
    }
}

std::optional<std::uint16_t> MeterParityCode(int parity) {
    // The meter numbers odd and even the other way round from the host.
    switch (parity) {
        case 0:
            return 0;
        case 1:
            return 2;
        case 2:
            return 1;
        default:
            return std::nullopt;
    }
}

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
