// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/Quantities.h"

#include <cstdint>

#include "link/CFormat.h"
#include "meter/MeasurementDecoder.h"
#include "res/Texts.h"

const std::vector<Quantity>& MeasuredQuantities() {
    // The decoding itself lists them: decode a block of zeros once.
    static const std::vector<Quantity> quantities = [] {
        const std::uint8_t zeros[82] = {};
        std::vector<Quantity> out;
        for (const Measurement& m : DecodeMeasurementBlock(zeros, 1, 1, 4)) {
            out.push_back({m.id, m.key, m.unit});
        }
        return out;
    }();
    return quantities;
}

std::string QuantityLabel(const std::string& key, TextLookup lookup) {
    for (const texts::QuantityName& entry : texts::kQuantityNames) {
        if (key == entry.key) {
            return lookup(entry.name);
        }
    }
    return key;
}

bool Trendable(const Quantity& quantity) {
    return quantity.unit != "Wh" && quantity.unit != "Varh";
}

std::string ValueText(const std::string& unit, double value) {
    if (unit == "V") {
        return CFormat("%.2f", value);
    }
    if (unit == "A" || unit.empty()) {
        return CFormat("%.4f", value);
    }
    if (unit == "Hz") {
        return CFormat("%.3f", value);
    }
    return CFormat("%.1f", value);
}
