// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/Number.h"

#include <charconv>

namespace format {

std::string Fixed(double value, int decimals) {
    // The largest double has 309 digits before the point.
    char buffer[400];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) {
        return Shortest(value);
    }
    std::string text(buffer, end);
    // A value that rounds to zero reads the same whatever its sign.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

std::string Shortest(double value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace format
