// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/MedianReading.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace meter {

namespace {

// Takes the lower median of each quantity separately, over the readings whose keys match those of
// the last one. MedianReading filters with SameQuantities, copies the last reading and overwrites
// its quantities, so whatever else a reading holds comes from the last. Keys must agree in order
// and content, which lets one index mean the same quantity in every reading used.
bool SameQuantities(const Reading& a, const Reading& b) {
    if (a.quantities.size() != b.quantities.size()) {
        return false;
    }
    for (std::size_t n = 0; n < a.quantities.size(); ++n) {
        if (std::strcmp(a.quantities[n].key, b.quantities[n].key) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<Reading> MedianReading(std::span<const Reading> readings) {
    if (readings.empty()) {
        return std::nullopt;
    }
    const Reading& last = readings.back();
    std::vector<const Reading*> used;
    for (const Reading& reading : readings) {
        if (SameQuantities(reading, last)) {
            used.push_back(&reading);
        }
    }
    // The last reading matches itself, so used is never empty and column.size() - 1 cannot wrap.
    Reading median = last;
    std::vector<const Measurement*> column(used.size());
    for (std::size_t q = 0; q < median.quantities.size(); ++q) {
        for (std::size_t r = 0; r < used.size(); ++r) {
            column[r] = &used[r]->quantities[q];
        }
        // Lower median: an odd count has one middle, an even count takes the lower of two.
        const auto middle = column.begin() + static_cast<std::ptrdiff_t>((column.size() - 1) / 2);
        std::nth_element(
            column.begin(), middle, column.end(),
            [](const Measurement* a, const Measurement* b) { return a->value < b->value; });
        // Copies the whole Measurement, so text and value stay together. Values 5, 1, 9, 3 pick
        // index 1 in sorted order, the 3.
        median.quantities[q] = **middle;
    }
    return median;
}

}  // namespace meter
