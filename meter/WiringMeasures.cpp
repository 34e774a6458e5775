// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/WiringMeasures.h"

#include "meter/WiringRules.h"

namespace meter {

ModeMeasures MeasuresOf(const WiringMode& mode) {
    const wiring::Shape shape = wiring::ShapeOf(mode);
    return {shape.phaseVolts, shape.lineVolts, shape.currents, shape.phasePowers};
}

}  // namespace meter
