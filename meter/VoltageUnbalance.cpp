// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/VoltageUnbalance.h"

#include <algorithm>
#include <cmath>

namespace meter {

double NegativeSequenceRatio(double a, double b, double c) {
    const double squares = a * a + b * b + c * c;
    if (squares <= 0.0) {
        return 0.0;
    }
    const double beta = (a * a * a * a + b * b * b * b + c * c * c * c) / (squares * squares);
    // beta runs from 1/3 (balanced) to 1/2 (a degenerate triangle); beyond it the three
    // sides cannot be line voltages at all.
    const double root = std::sqrt(std::max(3.0 - 6.0 * beta, 0.0));
    return std::sqrt((1.0 - root) / (1.0 + root));
}

double NemaUnbalance(double a, double b, double c) {
    const double mean = (a + b + c) / 3.0;
    if (mean <= 0.0) {
        return 0.0;
    }
    const double deviation = std::max({std::abs(a - mean), std::abs(b - mean), std::abs(c - mean)});
    return deviation / mean;
}

}  // namespace meter
