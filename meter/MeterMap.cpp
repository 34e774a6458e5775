// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/MeterMap.h"

#include <iterator>

namespace meter {

namespace {

// Host parity index of each meter parity code.
constexpr int kParityOfCode[] = {0, 2, 1};

constexpr WiringMode kWiringModes[] = {
    {0, "3p4w-unbalanced", WiringSystem::ThreePhaseFourWire, false},
    {1, "1p2w", WiringSystem::SinglePhaseTwoWire, false},
    {2, "3p3w-unbalanced", WiringSystem::ThreePhaseThreeWire, false},
    {3, "3p3w-balanced", WiringSystem::ThreePhaseThreeWire, true},
    {4, "1p3w", WiringSystem::SinglePhaseThreeWire, false},
    {5, "3p4w-balanced", WiringSystem::ThreePhaseFourWire, true},
};

}  // namespace

std::optional<std::uint16_t> BaudCode(int baud) {
    for (std::size_t code = 0; code < std::size(kBaudRates); ++code) {
        if (kBaudRates[code] == baud) {
            return static_cast<std::uint16_t>(code);
        }
    }
    return std::nullopt;
}

std::optional<int> BaudOfCode(int code) {
    if (code < 0 || code >= static_cast<int>(std::size(kBaudRates))) {
        return std::nullopt;
    }
    return kBaudRates[code];
}

std::optional<std::uint16_t> ParityCode(int parity) {
    for (std::size_t code = 0; code < std::size(kParityOfCode); ++code) {
        if (kParityOfCode[code] == parity) {
            return static_cast<std::uint16_t>(code);
        }
    }
    return std::nullopt;
}

std::optional<int> ParityOfCode(int code) {
    if (code < 0 || code >= static_cast<int>(std::size(kParityOfCode))) {
        return std::nullopt;
    }
    return kParityOfCode[code];
}

std::span<const WiringMode> WiringModes() {
    return kWiringModes;
}

std::optional<std::uint8_t> WiringCodeOfName(std::string_view name) {
    for (const WiringMode& mode : kWiringModes) {
        if (mode.name == name) {
            return mode.code;
        }
    }
    return std::nullopt;
}

std::optional<WiringMode> WiringModeOfCode(std::uint8_t code) {
    for (const WiringMode& mode : kWiringModes) {
        if (mode.code == code) {
            return mode;
        }
    }
    return std::nullopt;
}

}  // namespace meter
