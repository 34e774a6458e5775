// SPDX-License-Identifier: GPL-3.0-or-later
// One reading from several: the median of each quantity.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "meter/MedianReading.h"
#include "tests/support/HandReading.h"

namespace {

// The reading's text of a quantity, set with its value as the decoder would.
void SetWithText(meter::Reading& reading, std::string_view key, double value) {
    Set(reading, key, value);
    for (Measurement& m : reading.quantities) {
        if (key == m.key) {
            m.text = std::to_string(value);
        }
    }
}

meter::Reading Sample(double volts, double amps, std::uint16_t pt) {
    meter::Reading r = Blank(0, pt);
    SetWithText(r, "voltage_a", volts);
    SetWithText(r, "current_a", amps);
    return r;
}

// Each quantity on its own: the volts of one reading, the amps of another, each value with
// its own text; the settings of the last reading.
TEST(MedianReading, EachQuantityTakesItsLowerMedianWhole) {
    const std::vector<meter::Reading> three = {Sample(231.0, 5.0, 1), Sample(229.0, 1.0, 2),
                                               Sample(240.0, 3.0, 3)};
    const auto median = meter::MedianReading(three);
    ASSERT_TRUE(median);
    EXPECT_EQ(median->Find("voltage_a")->value, 231.0);
    EXPECT_EQ(median->Find("voltage_a")->text, std::to_string(231.0));
    EXPECT_EQ(median->Find("current_a")->value, 3.0);
    EXPECT_EQ(median->Find("current_a")->text, std::to_string(3.0));
    EXPECT_EQ(median->settings.pt, 3);
    EXPECT_EQ(median->quantities.size(), three.front().quantities.size());

    // An even count takes the lower of the middle two; one reading is its own median.
    std::vector<meter::Reading> four = three;
    four.push_back(Sample(230.0, 4.0, 4));
    EXPECT_EQ(meter::MedianReading(four)->Find("voltage_a")->value, 230.0);
    EXPECT_EQ(meter::MedianReading(four)->Find("current_a")->value, 3.0);
    EXPECT_EQ(meter::MedianReading(std::span(three).first(1))->Find("voltage_a")->value, 231.0);
    EXPECT_FALSE(meter::MedianReading({}));

    // A reading without the 34 quantities is left out.
    std::vector<meter::Reading> broken = three;
    broken.insert(broken.begin() + 1, meter::Reading{});
    EXPECT_EQ(meter::MedianReading(broken)->Find("voltage_a")->value, 231.0);
}

}  // namespace
