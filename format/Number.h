// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Numbers with '.' as the decimal point whatever the process locale (the window runs under
// the user's).

namespace format {

// `decimals` digits after the point, rounded as printf rounds; never "-0.00".
std::string Fixed(double value, int decimals);
// The shortest text that reads back as the same double ("0.1", "231.96", "1e+21").
std::string Shortest(double value);

}  // namespace format
