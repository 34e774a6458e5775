#include "meter/MeasurementDecoder.h"

#include <cstddef>
#include <iterator>

#include "link/CFormat.h"
#include "res/resource.h"

namespace {

// Every comparison is strict and the first that holds decides, so a negative power or
// energy never leaves its base unit.
struct UnitRange {
    const char* mega;
    const char* kilo;
    const char* base;
};

std::string FormatThreeLevels(double v, const UnitRange& units) {
    if (v > 1000000.0) {
        return CFormat(units.mega, v / 1000000.0);
    }
    if (v > 1000.0) {
        return CFormat(units.kilo, v / 1000.0);
    }
    return CFormat(units.base, v);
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

struct Row {
    int reg;
    Encoding encoding;
    Family family;
    int control;
};

// The decoded registers of the 41-register block in register order; registers 3, 11, 19 and
// 32 are received but carry nothing shown.
constexpr Row kRows[] = {
    {0, Encoding::U16, Family::Voltage, IDC_VOLT_A},
    {1, Encoding::U16, Family::Voltage, IDC_LINEV_CA},
    {2, Encoding::U16, Family::Current, IDC_CURR_A},
    {4, Encoding::S16, Family::ActivePower, IDC_P_A},
    {5, Encoding::S16, Family::PowerFactor, IDC_PF_A},
    {6, Encoding::S16, Family::ReactivePower, IDC_Q_A},
    {7, Encoding::U16, Family::ApparentPower, IDC_S_A},
    {8, Encoding::U16, Family::Voltage, IDC_VOLT_B},
    {9, Encoding::U16, Family::Voltage, IDC_LINEV_AB},
    {10, Encoding::U16, Family::Current, IDC_CURR_B},
    {12, Encoding::S16, Family::ActivePower, IDC_P_B},
    {13, Encoding::S16, Family::PowerFactor, IDC_PF_B},
    {14, Encoding::S16, Family::ReactivePower, IDC_Q_B},
    {15, Encoding::U16, Family::ApparentPower, IDC_S_B},
    {16, Encoding::U16, Family::Voltage, IDC_VOLT_C},
    {17, Encoding::U16, Family::Voltage, IDC_LINEV_BC},
    {18, Encoding::U16, Family::Current, IDC_CURR_C},
    {20, Encoding::S16, Family::ActivePower, IDC_P_C},
    {21, Encoding::S16, Family::PowerFactor, IDC_PF_C},
    {22, Encoding::S16, Family::ReactivePower, IDC_Q_C},
    {23, Encoding::U16, Family::ApparentPower, IDC_S_C},
    {24, Encoding::U16, Family::Current, IDC_CURR_ZERO},
    {25, Encoding::U16, Family::Voltage, IDC_VOLT_SUM},
    {26, Encoding::U16, Family::Current, IDC_CURR_SUM},
    {27, Encoding::U16, Family::Frequency, IDC_FREQ},
    {28, Encoding::S16, Family::ActivePower, IDC_P_SUM},
    {29, Encoding::S16, Family::PowerFactor, IDC_PF_SUM},
    {30, Encoding::S16, Family::ReactivePower, IDC_Q_SUM},
    {31, Encoding::U16, Family::ApparentPower, IDC_S_SUM},
    {33, Encoding::U32LowWordFirst, Family::ForwardActiveEnergy, IDC_EP_FWD},
    {35, Encoding::U32LowWordFirst, Family::ReverseActiveEnergy, IDC_EP_REV},
    {37, Encoding::U32LowWordFirst, Family::ForwardReactiveEnergy, IDC_EQ_FWD},
    {39, Encoding::U32LowWordFirst, Family::ReverseReactiveEnergy, IDC_EQ_REV},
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

// The formulas are evaluated one operation at a time, left to right, each result a double.
std::string FormatRow(Family family, double r, double pt, double ct, double k) {
    switch (family) {
        case Family::Voltage:
            return FormatVoltage(pt * r / 100.0);
        case Family::Current:
            return FormatCurrent(ct * r / 10000.0);
        case Family::ActivePower:
            return FormatActivePower(pt * r * ct * k / 10.0);
        case Family::ReactivePower:
            return FormatReactivePower(pt * r * ct * k / 10.0);
        case Family::ApparentPower:
            return FormatApparentPower(pt * r * ct / 5.0);
        case Family::PowerFactor:
            return FormatPowerFactor(r / 10000.0);
        case Family::Frequency:
            return FormatFrequency(r * 0.00106813);
        case Family::ForwardActiveEnergy:
            return FormatForwardActiveEnergy(pt * r * ct);
        case Family::ReverseActiveEnergy:
            return FormatReverseActiveEnergy(pt * r * ct);
        case Family::ForwardReactiveEnergy:
            return FormatForwardReactiveEnergy(pt * r * ct);
        case Family::ReverseReactiveEnergy:
            return FormatReverseReactiveEnergy(pt * r * ct);
    }
    return {};
}

}  // namespace

std::string FormatVoltage(double volts) {
    if (volts > 1000.0) {
        return CFormat("%.2f KV", volts / 1000.0);
    }
    return CFormat("%.2f V", volts);
}

std::string FormatCurrent(double amps) {
    if (amps > 1000.0) {
        return CFormat("%.4f KA", amps / 1000.0);
    }
    return CFormat("%.4f A", amps);
}

std::string FormatActivePower(double watts) {
    return FormatThreeLevels(watts, {"%.4f MW", "%.4f KW", "%.1f W"});
}

std::string FormatReactivePower(double vars) {
    return FormatThreeLevels(vars, {"%.4f MVar", "%.4f KVar", "%.1f Var"});
}

std::string FormatApparentPower(double va) {
    return FormatThreeLevels(va, {"%.4f MVA", "%.4f KVA", "%.1f VA"});
}

std::string FormatPowerFactor(double pf) {
    return CFormat("%.4f", pf);
}

std::string FormatFrequency(double hz) {
    return CFormat("%.3f Hz", hz);
}

std::string FormatForwardActiveEnergy(double wh) {
    return FormatThreeLevels(wh, {"%.4f MWh", "%.4f KWh", "%.1f Wh"});
}

// The "-" of the reverse energies belongs to the format: the registers are unsigned.
std::string FormatReverseActiveEnergy(double wh) {
    return FormatThreeLevels(wh, {"-%.4f MWh", "-%.4f KWh", "-%.1f Wh"});
}

std::string FormatForwardReactiveEnergy(double varh) {
    return FormatThreeLevels(varh, {"%.4f MVarh", "%.4f KVarh", "%.1f Varh"});
}

std::string FormatReverseReactiveEnergy(double varh) {
    return FormatThreeLevels(varh, {"-%.4f MVarh", "-%.4f KVarh", "-%.1f Varh"});
}

std::vector<ControlText> DecodeMeasurementTexts(const std::uint8_t* data, unsigned pt, unsigned ct,
                                                int k) {
    const double ptValue = static_cast<double>(pt);
    const double ctValue = static_cast<double>(ct);
    const double kValue = static_cast<double>(k);

    std::vector<ControlText> out;
    out.reserve(std::size(kRows) + 1);
    for (const Row& row : kRows) {
        out.push_back({row.control,
                       FormatRow(row.family, RegisterValue(data, row), ptValue, ctValue, kValue)});
    }

    // The mean of the three line voltages, summed exactly before scaling.
    const std::uint32_t sum =
        std::uint32_t{Register16(data, 1)} + Register16(data, 9) + Register16(data, 17);
    out.push_back({IDC_LINEV_SUM, FormatVoltage(ptValue * static_cast<double>(sum) / 100.0 / 3.0)});
    return out;
}
