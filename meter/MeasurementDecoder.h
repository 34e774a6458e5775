// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "meter/ControlText.h"

// Display families of the measurement block. Each takes the value in its base unit and
// returns the text with its unit range, formatted under the C locale.
std::string FormatVoltage(double volts);
std::string FormatCurrent(double amps);
std::string FormatActivePower(double watts);
std::string FormatReactivePower(double vars);
std::string FormatApparentPower(double va);
std::string FormatPowerFactor(double pf);
std::string FormatFrequency(double hz);
std::string FormatForwardActiveEnergy(double wh);
std::string FormatReverseActiveEnergy(double wh);
std::string FormatForwardReactiveEnergy(double varh);
std::string FormatReverseReactiveEnergy(double varh);

// One of the 34 quantities of a measurement reply.
struct Measurement {
    int id;            // the control that shows it
    const char* key;   // stable English name, e.g. "voltage_a", for logs and files
    const char* unit;  // base unit of `value`, its key (meter/Units.h): V, A, W, Var, VA, Hz, Wh,
                       // Varh; "" for a factor
    double value;      // in the base unit; reverse energies are positive, as the meter counts
    std::string text;  // the window's text
    // One step of the register in the base unit at these PT, CT and power scale: 0.01 V x PT,
    // 0.0001 A x CT, ...; a third of the line voltages' step for their mean.
    double resolution = 0.0;
};

// One of the 34 quantities as SI writes it, for the report: "kV", "kvar", "kWh"; the range
// judged on the magnitude, so a negative value takes the prefix its positive would
// ("-5.6568 MW" where the box shows "-5656800.0 W"), with the decimals the box gives that
// range. The reverse energies keep the box's "-".
std::string SiText(const Measurement& m);

// One of the 34 quantities of a measurement reply without a value.
struct MeasurementColumn {
    int id;
    const char* key;
    const char* unit;
    int decimals;  // of the window's text while the value stays in the base unit
};
// The 34 in the order of DecodeMeasurementBlock.
std::span<const MeasurementColumn> MeasurementColumns();
// The decimals the window's text gives a value in this base unit ("" for a factor); 1 for a
// unit no quantity has.
int DecimalsOfUnit(std::string_view unit);

// The 82 data bytes of a measurement reply, decoded: the 34 quantities in the order of
// DecodeMeasurementTexts.
std::vector<Measurement> DecodeMeasurementBlock(const std::uint8_t* data, unsigned pt, unsigned ct,
                                                int k);

// The 82 data bytes of a measurement reply (data[0] is the first data byte) to the texts of
// the 34 measurement controls, in the order they are written: the 33 register rows, then the
// mean line voltage (1025).
std::vector<ControlText> DecodeMeasurementTexts(const std::uint8_t* data, unsigned pt, unsigned ct,
                                                int k);

// The longest texts each of the 34 controls can be given, over every PT and CT the settings
// block can carry (up to 65535), both power multipliers and every register value: for each
// control, the top of each unit range and the most negative value. Which of a control's
// texts is widest on screen depends on the font. Several entries per control, in the order
// of DecodeMeasurementTexts.
std::vector<ControlText> WidestMeasurementTexts();
