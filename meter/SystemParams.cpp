// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/SystemParams.h"

#include <iterator>

#include "link/CFormat.h"

namespace {

constexpr int kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

}  // namespace

std::optional<int> DecimalScaleFor(std::uint8_t exponent) {
    if (exponent >= std::size(kPowersOfTen)) {
        return std::nullopt;
    }
    return kPowersOfTen[exponent];
}

std::string SystemParamSummary(std::uint8_t shown, std::uint8_t accuracy, int decimalScale) {
    return CFormat("%d,%d,%d", shown, accuracy, decimalScale);
}
