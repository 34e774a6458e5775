// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

namespace cli {

// The values of meterctl's options and arguments, checked.

// A whole decimal number in [min, max]; no sign, no blanks.
std::optional<long long> Decimal(std::string_view text, long long min, long long max);
// Decimal, or hexadecimal after "0x", in [min, max].
std::optional<long long> Number(std::string_view text, long long min, long long max);
// One of the meter's five baud rates.
bool IsMeterBaud(long long baud);
std::optional<int> MeterBaud(std::string_view text);

}  // namespace cli
