// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options/OptionValues.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "meter/MeterMap.h"

namespace cli {

// A whole decimal number in [min, max]; no sign, no blanks.
std::optional<long long> Decimal(std::string_view text, long long min, long long max) {
    if (text.empty() || text.size() > 18) {
        return std::nullopt;
    }
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

// Decimal, or hexadecimal after "0x", in [min, max].
std::optional<long long> Number(std::string_view text, long long min, long long max) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        if (text.size() > 6) {
            return std::nullopt;
        }
        long long value = 0;
        for (const char c : text.substr(2)) {
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * 16 + digit;
        }
        return value >= min && value <= max ? std::optional<long long>(value) : std::nullopt;
    }
    return Decimal(text, min, max);
}

bool IsMeterBaud(long long baud) {
    return std::find(std::begin(meter::kBaudRates), std::end(meter::kBaudRates), baud) !=
           std::end(meter::kBaudRates);
}

std::optional<int> MeterBaud(std::string_view text) {
    const std::optional<long long> baud = Decimal(text, 1, INT_MAX);
    if (!baud || !IsMeterBaud(*baud)) {
        return std::nullopt;
    }
    return static_cast<int>(*baud);
}

}  // namespace cli
