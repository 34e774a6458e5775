// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/SystemParams.h"

#include <iterator>

#include "link/CFormat.h"
#include "meter/MeterMap.h"

namespace {

constexpr int kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// Register `index` of the block, high byte first.
std::uint16_t Word(const std::uint8_t* data, int index) {
    return static_cast<std::uint16_t>(data[2 * index] << 8 | data[2 * index + 1]);
}

// The low byte of register `index`: the only byte of the small fields that counts.
std::uint8_t LowByte(const std::uint8_t* data, int index) {
    return data[2 * index + 1];
}

}  // namespace

SystemParams ParseSystemParams(const std::uint8_t* data) {
    SystemParams p;
    p.slaveAddr = LowByte(data, meter::kSysAddress);
    p.wiring = LowByte(data, meter::kSysWiring);
    p.shown = LowByte(data, meter::kSysShownOnly);
    p.exponent = LowByte(data, meter::kSysDecimalExponent);
    p.pt = Word(data, meter::kSysPt);
    p.ct = Word(data, meter::kSysCt);
    p.accuracy = LowByte(data, meter::kSysAccuracy);
    return p;
}

std::optional<int> DecimalScaleFor(std::uint8_t exponent) {
    if (exponent >= std::size(kPowersOfTen)) {
        return std::nullopt;
    }
    return kPowersOfTen[exponent];
}

std::string SystemParamSummary(std::uint8_t shown, std::uint8_t accuracy, int decimalScale) {
    return CFormat("%d,%d,%d", shown, accuracy, decimalScale);
}
