// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/MeasurementDecoder.h"

#include <cstddef>
#include <iterator>

#include "link/CFormat.h"
#include "meter/Units.h"
#include "res/resource.h"

namespace {

using meter::Prefix;
using meter::Unit;

// A value in a unit as the boxes spell it: "-" before the reverse energies, whose registers
// are unsigned.
std::string BoxText(const char* sign, double v, int decimals, Unit unit, Prefix prefix) {
    return CFormat("%s%.*f %s", sign, decimals, v, meter::BoxUnit(unit, prefix));
}

// The prefix of a value's range: kilo above 1000, mega above 1000000, no further than
// `largest`. Every comparison is strict, so exactly 1000 stays in the range below, and a
// negative value passed in as it is never leaves its base unit.
Prefix PrefixOf(double v, Prefix largest) {
    if (largest == Prefix::Mega && v > 1000000.0) {
        return Prefix::Mega;
    }
    if (largest != Prefix::None && v > 1000.0) {
        return Prefix::Kilo;
    }
    return Prefix::None;
}

double InPrefix(double v, Prefix prefix) {
    switch (prefix) {
        case Prefix::Mega:
            return v / 1000000.0;
        case Prefix::Kilo:
            return v / 1000.0;
        case Prefix::None:
            break;
    }
    return v;
}

enum class Encoding { U16, S16, U32LowWordFirst };

enum class Family {
    Voltage,
    Current,
    ActivePower,
    ReactivePower,
    ApparentPower,
    PowerFactor,
    Frequency,
    ForwardActiveEnergy,
    ReverseActiveEnergy,
    ForwardReactiveEnergy,
    ReverseReactiveEnergy,
};

// The ranges of a family's texts: the decimals in the base unit and with a prefix, the
// largest prefix. The boxes and the SI texts take them alike.
struct Ranges {
    int baseDecimals;
    int prefixedDecimals;
    Prefix largest;
};

Ranges RangesOf(Family family) {
    switch (family) {
        case Family::Voltage:
            return {2, 2, Prefix::Kilo};
        case Family::Current:
            return {4, 4, Prefix::Kilo};
        case Family::PowerFactor:
            return {4, 4, Prefix::None};
        case Family::Frequency:
            return {3, 3, Prefix::None};
        default:
            return {1, 4, Prefix::Mega};
    }
}

// A value in its family's ranges as the boxes spell it, the range judged on `v` itself.
std::string RangedBoxText(const char* sign, double v, Family family, Unit unit) {
    const Ranges ranges = RangesOf(family);
    const Prefix prefix = PrefixOf(v, ranges.largest);
    return BoxText(sign, InPrefix(v, prefix),
                   prefix == Prefix::None ? ranges.baseDecimals : ranges.prefixedDecimals, unit,
                   prefix);
}

struct Row {
    int reg;
    Encoding encoding;
    Family family;
    int control;
    const char* key;
};

// The decoded registers of the 41-register block in register order; registers 3, 11, 19 and
// 32 are received but carry nothing shown.
constexpr Row kRows[] = {
    {0, Encoding::U16, Family::Voltage, IDC_VOLT_A, "voltage_a"},
    {1, Encoding::U16, Family::Voltage, IDC_LINEV_CA, "line_voltage_ca"},
    {2, Encoding::U16, Family::Current, IDC_CURR_A, "current_a"},
    {4, Encoding::S16, Family::ActivePower, IDC_P_A, "active_power_a"},
    {5, Encoding::S16, Family::PowerFactor, IDC_PF_A, "power_factor_a"},
    {6, Encoding::S16, Family::ReactivePower, IDC_Q_A, "reactive_power_a"},
    {7, Encoding::U16, Family::ApparentPower, IDC_S_A, "apparent_power_a"},
    {8, Encoding::U16, Family::Voltage, IDC_VOLT_B, "voltage_b"},
    {9, Encoding::U16, Family::Voltage, IDC_LINEV_AB, "line_voltage_ab"},
    {10, Encoding::U16, Family::Current, IDC_CURR_B, "current_b"},
    {12, Encoding::S16, Family::ActivePower, IDC_P_B, "active_power_b"},
    {13, Encoding::S16, Family::PowerFactor, IDC_PF_B, "power_factor_b"},
    {14, Encoding::S16, Family::ReactivePower, IDC_Q_B, "reactive_power_b"},
    {15, Encoding::U16, Family::ApparentPower, IDC_S_B, "apparent_power_b"},
    {16, Encoding::U16, Family::Voltage, IDC_VOLT_C, "voltage_c"},
    {17, Encoding::U16, Family::Voltage, IDC_LINEV_BC, "line_voltage_bc"},
    {18, Encoding::U16, Family::Current, IDC_CURR_C, "current_c"},
    {20, Encoding::S16, Family::ActivePower, IDC_P_C, "active_power_c"},
    {21, Encoding::S16, Family::PowerFactor, IDC_PF_C, "power_factor_c"},
    {22, Encoding::S16, Family::ReactivePower, IDC_Q_C, "reactive_power_c"},
    {23, Encoding::U16, Family::ApparentPower, IDC_S_C, "apparent_power_c"},
    {24, Encoding::U16, Family::Current, IDC_CURR_ZERO, "current_zero_sequence"},
    {25, Encoding::U16, Family::Voltage, IDC_VOLT_SUM, "voltage_mean"},
    {26, Encoding::U16, Family::Current, IDC_CURR_SUM, "current_mean"},
    {27, Encoding::U16, Family::Frequency, IDC_FREQ, "frequency"},
    {28, Encoding::S16, Family::ActivePower, IDC_P_SUM, "active_power_total"},
    {29, Encoding::S16, Family::PowerFactor, IDC_PF_SUM, "power_factor_total"},
    {30, Encoding::S16, Family::ReactivePower, IDC_Q_SUM, "reactive_power_total"},
    {31, Encoding::U16, Family::ApparentPower, IDC_S_SUM, "apparent_power_total"},
    {33, Encoding::U32LowWordFirst, Family::ForwardActiveEnergy, IDC_EP_FWD,
     "active_energy_forward"},
    {35, Encoding::U32LowWordFirst, Family::ReverseActiveEnergy, IDC_EP_REV,
     "active_energy_reverse"},
    {37, Encoding::U32LowWordFirst, Family::ForwardReactiveEnergy, IDC_EQ_FWD,
     "reactive_energy_forward"},
    {39, Encoding::U32LowWordFirst, Family::ReverseReactiveEnergy, IDC_EQ_REV,
     "reactive_energy_reverse"},
};

std::uint16_t Register16(const std::uint8_t* data, int reg) {
    const std::size_t at = static_cast<std::size_t>(2 * reg);
    return static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]);
}

double RegisterValue(const std::uint8_t* data, const Row& row) {
    switch (row.encoding) {
        case Encoding::U16:
            return static_cast<double>(Register16(data, row.reg));
        case Encoding::S16:
            return static_cast<double>(static_cast<std::int16_t>(Register16(data, row.reg)));
        case Encoding::U32LowWordFirst: {
            const std::uint32_t low = Register16(data, row.reg);
            const std::uint32_t high = Register16(data, row.reg + 1);
            return static_cast<double>(high << 16 | low);
        }
    }
    return 0.0;
}

// The value in its base unit. The formulas are evaluated one operation at a time, left to
// right, each result a double.
double ScaledValue(Family family, double r, double pt, double ct, double k) {
    switch (family) {
        case Family::Voltage:
            return pt * r / 100.0;
        case Family::Current:
            return ct * r / 10000.0;
        case Family::ActivePower:
        case Family::ReactivePower:
            return pt * r * ct * k / 10.0;
        case Family::ApparentPower:
            return pt * r * ct / 5.0;
        case Family::PowerFactor:
            return r / 10000.0;
        case Family::Frequency:
            return r * 0.00106813;
        case Family::ForwardActiveEnergy:
        case Family::ReverseActiveEnergy:
        case Family::ForwardReactiveEnergy:
        case Family::ReverseReactiveEnergy:
            return pt * r * ct;
    }
    return 0.0;
}

std::string FormatFamily(Family family, double value) {
    switch (family) {
        case Family::Voltage:
            return FormatVoltage(value);
        case Family::Current:
            return FormatCurrent(value);
        case Family::ActivePower:
            return FormatActivePower(value);
        case Family::ReactivePower:
            return FormatReactivePower(value);
        case Family::ApparentPower:
            return FormatApparentPower(value);
        case Family::PowerFactor:
            return FormatPowerFactor(value);
        case Family::Frequency:
            return FormatFrequency(value);
        case Family::ForwardActiveEnergy:
            return FormatForwardActiveEnergy(value);
        case Family::ReverseActiveEnergy:
            return FormatReverseActiveEnergy(value);
        case Family::ForwardReactiveEnergy:
            return FormatForwardReactiveEnergy(value);
        case Family::ReverseReactiveEnergy:
            return FormatReverseReactiveEnergy(value);
    }
    return {};
}

// The largest and the most negative register value of an encoding.
double LargestRegister(Encoding encoding) {
    switch (encoding) {
        case Encoding::U16:
            return 65535.0;
        case Encoding::S16:
            return 32767.0;
        case Encoding::U32LowWordFirst:
            return 4294967295.0;
    }
    return 0.0;
}

double SmallestRegister(Encoding encoding) {
    return encoding == Encoding::S16 ? -32768.0 : 0.0;
}

// Adds, for one control, the widest text of each unit range its values reach: the
// extremes themselves and the top of every lower range (exactly 1000 or 1000000 stays in
// the range below, and has the most digits there).
void AddWidestTexts(std::vector<ControlText>& out, int control, Family family, double lowest,
                    double highest) {
    out.push_back({control, FormatFamily(family, highest)});
    if (lowest < 0.0) {
        out.push_back({control, FormatFamily(family, lowest)});
    }
    for (const double top : {1000.0, 1000000.0}) {
        if (top < highest) {
            out.push_back({control, FormatFamily(family, top)});
        }
    }
}

Unit UnitOf(Family family) {
    switch (family) {
        case Family::Voltage:
            return Unit::Volt;
        case Family::Current:
            return Unit::Ampere;
        case Family::ActivePower:
            return Unit::Watt;
        case Family::ReactivePower:
            return Unit::Var;
        case Family::ApparentPower:
            return Unit::VoltAmpere;
        case Family::PowerFactor:
            return Unit::None;
        case Family::Frequency:
            return Unit::Hertz;
        case Family::ForwardActiveEnergy:
        case Family::ReverseActiveEnergy:
            return Unit::WattHour;
        case Family::ForwardReactiveEnergy:
        case Family::ReverseReactiveEnergy:
            return Unit::VarHour;
    }
    return Unit::None;
}

const char* BaseUnit(Family family) {
    return meter::SpellingOf(UnitOf(family)).key;
}

}  // namespace

std::string FormatVoltage(double volts) {
    return RangedBoxText("", volts, Family::Voltage, Unit::Volt);
}

std::string FormatCurrent(double amps) {
    return RangedBoxText("", amps, Family::Current, Unit::Ampere);
}

std::string FormatActivePower(double watts) {
    return RangedBoxText("", watts, Family::ActivePower, Unit::Watt);
}

std::string FormatReactivePower(double vars) {
    return RangedBoxText("", vars, Family::ReactivePower, Unit::Var);
}

std::string FormatApparentPower(double va) {
    return RangedBoxText("", va, Family::ApparentPower, Unit::VoltAmpere);
}

std::string FormatPowerFactor(double pf) {
    return CFormat("%.4f", pf);
}

std::string FormatFrequency(double hz) {
    return RangedBoxText("", hz, Family::Frequency, Unit::Hertz);
}

std::string FormatForwardActiveEnergy(double wh) {
    return RangedBoxText("", wh, Family::ForwardActiveEnergy, Unit::WattHour);
}

std::string FormatReverseActiveEnergy(double wh) {
    return RangedBoxText("-", wh, Family::ReverseActiveEnergy, Unit::WattHour);
}

std::string FormatForwardReactiveEnergy(double varh) {
    return RangedBoxText("", varh, Family::ForwardReactiveEnergy, Unit::VarHour);
}

std::string FormatReverseReactiveEnergy(double varh) {
    return RangedBoxText("-", varh, Family::ReverseReactiveEnergy, Unit::VarHour);
}

std::string SiText(const Measurement& m) {
    Family family = Family::Voltage;  // the mean line voltage's, which has no row
    for (const Row& row : kRows) {
        if (row.control == m.id) {
            family = row.family;
        }
    }
    if (family == Family::PowerFactor) {
        return FormatPowerFactor(m.value);
    }
    const Ranges ranges = RangesOf(family);
    const double magnitude = m.value < 0.0 ? -m.value : m.value;
    const Prefix prefix = PrefixOf(magnitude, ranges.largest);
    const bool reverse =
        family == Family::ReverseActiveEnergy || family == Family::ReverseReactiveEnergy;
    return CFormat("%s%.*f %s", m.value < 0.0 || reverse ? "-" : "",
                   prefix == Prefix::None ? ranges.baseDecimals : ranges.prefixedDecimals,
                   InPrefix(magnitude, prefix), meter::SiUnit(UnitOf(family), prefix));
}

std::vector<Measurement> DecodeMeasurementBlock(const std::uint8_t* data, unsigned pt, unsigned ct,
                                                int k) {
    const double ptValue = static_cast<double>(pt);
    const double ctValue = static_cast<double>(ct);
    const double kValue = static_cast<double>(k);

    std::vector<Measurement> out;
    out.reserve(std::size(kRows) + 1);
    for (const Row& row : kRows) {
        const double value =
            ScaledValue(row.family, RegisterValue(data, row), ptValue, ctValue, kValue);
        out.push_back({row.control, row.key, BaseUnit(row.family), value,
                       FormatFamily(row.family, value),
                       ScaledValue(row.family, 1.0, ptValue, ctValue, kValue)});
    }

    // The mean of the three line voltages, summed exactly before scaling.
    const std::uint32_t sum =
        std::uint32_t{Register16(data, 1)} + Register16(data, 9) + Register16(data, 17);
    const double mean = ptValue * static_cast<double>(sum) / 100.0 / 3.0;
    out.push_back({IDC_LINEV_SUM, "line_voltage_mean", BaseUnit(Family::Voltage), mean,
                   FormatVoltage(mean), ptValue / 100.0 / 3.0});
    return out;
}

std::span<const MeasurementColumn> MeasurementColumns() {
    static const std::vector<MeasurementColumn> columns = [] {
        std::vector<MeasurementColumn> out;
        for (const Row& row : kRows) {
            out.push_back(
                {row.control, row.key, BaseUnit(row.family), RangesOf(row.family).baseDecimals});
        }
        out.push_back({IDC_LINEV_SUM, "line_voltage_mean", BaseUnit(Family::Voltage),
                       RangesOf(Family::Voltage).baseDecimals});
        return out;
    }();
    return columns;
}

int DecimalsOfUnit(std::string_view unit) {
    for (const MeasurementColumn& column : MeasurementColumns()) {
        if (unit == column.unit) {
            return column.decimals;
        }
    }
    return 1;
}

std::vector<ControlText> DecodeMeasurementTexts(const std::uint8_t* data, unsigned pt, unsigned ct,
                                                int k) {
    std::vector<ControlText> out;
    for (Measurement& m : DecodeMeasurementBlock(data, pt, ct, k)) {
        out.push_back({m.id, std::move(m.text)});
    }
    return out;
}

std::vector<ControlText> WidestMeasurementTexts() {
    // The ratios are 16-bit fields of the settings block; k is 4 or 1.
    constexpr double kLargestRatio = 65535.0;
    constexpr double kLargestK = 4.0;
    std::vector<ControlText> out;
    for (const Row& row : kRows) {
        const auto scaled = [&](double r) {
            return ScaledValue(row.family, r, kLargestRatio, kLargestRatio, kLargestK);
        };
        AddWidestTexts(out, row.control, row.family, scaled(SmallestRegister(row.encoding)),
                       scaled(LargestRegister(row.encoding)));
    }
    // The mean of three line voltages reaches no further than one of them.
    const double mean = kLargestRatio * (3.0 * 65535.0) / 100.0 / 3.0;
    AddWidestTexts(out, IDC_LINEV_SUM, Family::Voltage, 0.0, mean);
    return out;
}
