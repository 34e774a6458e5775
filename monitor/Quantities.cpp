// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/Quantities.h"

#include "format/Number.h"
#include "meter/MeasurementDecoder.h"
#include "meter/Units.h"

const std::vector<Quantity>& MeasuredQuantities() {
    static const std::vector<Quantity> quantities = [] {
        std::vector<Quantity> out;
        for (const MeasurementColumn& m : MeasurementColumns()) {
            out.push_back({m.id, m.key, m.unit});
        }
        return out;
    }();
    return quantities;
}

bool Trendable(const Quantity& quantity) {
    const std::optional<meter::Unit> unit = meter::UnitOfKey(quantity.unit);
    return unit != meter::Unit::WattHour && unit != meter::Unit::VarHour;
}

std::string ValueText(const std::string& unit, double value) {
    return format::Fixed(value, DecimalsOfUnit(unit));
}
