// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/WiringSettings.h"

namespace meter {

std::optional<double> ParseNominalKv(std::string_view text) {
    if (text.empty() || text.size() > 12 || text == ".") {
        return std::nullopt;
    }
    // The digits as a whole number and how many follow the point, so that "0.38" is 38 / 100
    // and not a sum of rounded tenths.
    long long digits = 0;
    int decimals = -1;  // -1: no point yet
    for (const char c : text) {
        if (c == '.') {
            if (decimals >= 0) {
                return std::nullopt;
            }
            decimals = 0;
        } else if (c >= '0' && c <= '9') {
            digits = digits * 10 + (c - '0');
            decimals += decimals >= 0 ? 1 : 0;
        } else {
            return std::nullopt;
        }
    }
    double power = 1.0;  // exact: at most 10^11
    for (int n = 0; n < decimals; ++n) {
        power *= 10.0;
    }
    const double value = static_cast<double>(digits) / power;
    if (value < kNominalKvMin || value > kNominalKvMax) {
        return std::nullopt;
    }
    return value;
}

}  // namespace meter
