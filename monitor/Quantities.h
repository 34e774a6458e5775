// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// One of the 34 measured quantities, as the measurement decoding names it.
struct Quantity {
    int id;            // the measurement box that shows it
    std::string key;   // stable English name
    std::string unit;  // base unit; empty for a power factor
};

// The 34 quantities in the order of the decoding.
const std::vector<Quantity>& MeasuredQuantities();
// Quantities worth a trend: everything but the energy totals.
bool Trendable(const Quantity& quantity);
// A value in its base unit with the decimals the window gives that unit ("230.15").
std::string ValueText(const std::string& unit, double value);
