// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace meter {

// The unbalance of three line-voltage magnitudes, as fractions (0.02 is 2 %).

// The negative-sequence ratio |V2| / |V1| from the magnitudes alone: with
// beta = (a^4 + b^4 + c^4) / (a^2 + b^2 + c^2)^2, sqrt((1 - sqrt(3 - 6 beta)) /
// (1 + sqrt(3 - 6 beta))). Line voltages have no zero sequence, so their magnitudes fix it.
// 1 for magnitudes that close no triangle; 0 when all three are 0.
double NegativeSequenceRatio(double a, double b, double c);

// The largest deviation from the mean over the mean; 0 when all three are 0.
double NemaUnbalance(double a, double b, double c);

}  // namespace meter
