// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace format {

// A JSON string literal with its quotes; quotes, backslashes and control characters escaped,
// everything else (UTF-8 included) as it is.
std::string JsonString(std::string_view text);
// The shortest text that reads back as the same double; null for infinity and NaN, which
// JSON cannot hold.
std::string JsonNumber(double value);

}  // namespace format
