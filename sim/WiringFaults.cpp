// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/WiringFaults.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace {

constexpr double kLightLoadShare = 0.01;
// The secondary phase voltage of a 10 kV line through a 10000/100 V PT, against the site's
// nominal 230 V.
constexpr double kMediumVoltageScale = 10000.0 / std::numbers::sqrt3 / kMediumVoltagePt / 230.0;

std::optional<int> PhaseOf(char letter) {
    switch (letter) {
        case 'A':
        case 'a':
            return 0;
        case 'B':
        case 'b':
            return 1;
        case 'C':
        case 'c':
            return 2;
        default:
            return std::nullopt;
    }
}

// "NAME:X" with one phase letter.
std::optional<int> OnePhase(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + 1 || name.substr(0, prefix.size()) != prefix) {
        return std::nullopt;
    }
    return PhaseOf(name.back());
}

}  // namespace

bool WiringFaults::Any() const {
    return ctReversed != 0 || ctSwapFirst >= 0 || ctRotation != CtRotation::None ||
           voltageReversed != 0 || voltageMissing != 0 || ptTenTimesTooSmall || lightLoad ||
           exporting;
}

bool AddWiringFault(std::string_view name, WiringFaults* faults) {
    const auto bit = [](int phase) { return static_cast<std::uint8_t>(1u << phase); };
    if (const auto reversed = OnePhase(name, "ctreversed:")) {
        faults->ctReversed |= bit(*reversed);
    } else if (const auto lead = OnePhase(name, "vreversed:")) {
        faults->voltageReversed |= bit(*lead);
    } else if (const auto open = OnePhase(name, "vmissing:")) {
        faults->voltageMissing |= bit(*open);
    } else if (name.size() == 9 && name.substr(0, 7) == "ctswap:") {
        const auto first = PhaseOf(name[7]);
        const auto second = PhaseOf(name[8]);
        if (!first || !second || *first == *second) {
            return false;
        }
        faults->ctSwapFirst = *first;
        faults->ctSwapSecond = *second;
    } else if (name == "ctrotate:ABC" || name == "ctrotate:abc") {
        faults->ctRotation = CtRotation::Abc;
    } else if (name == "ctrotate:ACB" || name == "ctrotate:acb") {
        faults->ctRotation = CtRotation::Acb;
    } else if (name == "ptlow") {
        faults->ptTenTimesTooSmall = true;
    } else if (name == "lightload") {
        faults->lightLoad = true;
    } else if (name == "export") {
        faults->exporting = true;
    } else {
        return false;
    }
    return true;
}

TerminalPhasors ApplyWiringFaults(TerminalPhasors at, meter::WiringSystem system,
                                  const WiringFaults& faults) {
    for (int p = 0; p < 3; ++p) {
        if (faults.exporting) {
            at.amps[p] = -at.amps[p];
        }
        if (faults.lightLoad) {
            at.amps[p] *= kLightLoadShare;
        }
        if (faults.ptTenTimesTooSmall) {
            at.volts[p] *= kMediumVoltageScale;
        }
    }
    if (faults.ctSwapFirst >= 0 && faults.ctSwapSecond >= 0) {
        std::swap(at.amps[faults.ctSwapFirst], at.amps[faults.ctSwapSecond]);
    }
    // A→B→C: B's input carries A's current, C's B's, A's C's; A→C→B the other way round.
    if (faults.ctRotation != CtRotation::None) {
        const std::complex<double> a = at.amps[0];
        const std::complex<double> b = at.amps[1];
        const std::complex<double> c = at.amps[2];
        if (faults.ctRotation == CtRotation::Abc) {
            at.amps[0] = c;
            at.amps[1] = a;
            at.amps[2] = b;
        } else {
            at.amps[0] = b;
            at.amps[1] = c;
            at.amps[2] = a;
        }
    }
    for (int p = 0; p < 3; ++p) {
        if (faults.ctReversed >> p & 1u) {
            at.amps[p] = -at.amps[p];
        }
    }
    const bool threeWire = system == meter::WiringSystem::ThreePhaseThreeWire;
    const std::complex<double> b = at.volts[1];
    for (int p = 0; p < 3; ++p) {
        if (!(faults.voltageReversed >> p & 1u)) {
            continue;
        }
        if (!threeWire) {
            at.volts[p] = -at.volts[p];
        } else if (p == 1) {
            at.volts[0] = 2.0 * b - at.volts[0];
            at.volts[2] = 2.0 * b - at.volts[2];
        } else {
            at.volts[p] = 2.0 * b - at.volts[p];
        }
    }
    for (int p = 0; p < 3; ++p) {
        if (!(faults.voltageMissing >> p & 1u)) {
            continue;
        }
        if (!threeWire) {
            at.volts[p] = 0.0;
        } else if (p == 1) {
            at.volts[1] = (at.volts[0] + at.volts[2]) / 2.0;
        } else {
            at.volts[p] = at.volts[1];
        }
    }
    return at;
}
