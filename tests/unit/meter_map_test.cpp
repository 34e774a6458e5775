// SPDX-License-Identifier: GPL-3.0-or-later
// The meter's register map written out a second time, from the register and field tables of
// the meter's documentation, and held against the decoder, the system-parameter parser, the
// shared constants and the simulator one by one. The simulator and the decoder share the
// constants of meter/, so a mapping fault there would pass every test that only lets the two
// talk to each other.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "meter/MeasurementDecoder.h"
#include "meter/MeterMap.h"
#include "meter/Reading.h"
#include "sim/MeterModel.h"
#include "sim/ThreePhase.h"
#include "tests/support/FrameBytes.h"

namespace {

// Two tables drive the checks: kMeasureRows for the measurement block and kSystemFields for the
// settings block. A test puts known words into a block, by hand or through the simulator, and
// compares what comes out with the table row. Expected values are computed by the helpers here,
// while expected texts come from the format function that the row names. A row's index is also the
// index of its result in the decoded vector, so the rows cannot be reordered alone. The mean line
// voltage has no register of its own and is checked apart, one place after the last row.
enum class Enc { U16, S16, U32LowWordFirst };
// Picks the branch of Scaled. Power and Apparent stay apart because Apparent ignores k and divides
// by 5; the two would agree only at k = 2.
enum class Formula { Voltage, Current, Power, Apparent, Factor, Frequency, Energy };

// One expected mapping from register to displayed quantity. A 16-bit row has a quantity function
// and energy -1; an energy row has a null quantity and an index from 0 to 3, so check the encoding
// or the index before calling quantity.
struct MeasureRow {
    int reg;
    Enc enc;
    Formula formula;
    std::string (*format)(double);  // the display family
    const char* unit;
    int control;
    const char* key;
    // What the simulator's three-phase state puts there; energies come from its totals.
    double (*quantity)(const ThreePhaseState&);
    int energy;  // the simulator's energy index of a 32-bit row, else -1
};

// The decoded registers in register order, which is also the order the controls are written.
const MeasureRow kMeasureRows[] = {
    {0, Enc::U16, Formula::Voltage, FormatVoltage, "V", 1001, "voltage_a",
     [](const ThreePhaseState& s) { return s.volts[0]; }, -1},
    {1, Enc::U16, Formula::Voltage, FormatVoltage, "V", 1026, "line_voltage_ca",
     [](const ThreePhaseState& s) { return s.lineVolts[0]; }, -1},
    {2, Enc::U16, Formula::Current, FormatCurrent, "A", 1030, "current_a",
     [](const ThreePhaseState& s) { return s.amps[0]; }, -1},
    {4, Enc::S16, Formula::Power, FormatActivePower, "W", 1034, "active_power_a",
     [](const ThreePhaseState& s) { return s.watts[0]; }, -1},
    {5, Enc::S16, Formula::Factor, FormatPowerFactor, "", 1046, "power_factor_a",
     [](const ThreePhaseState& s) { return s.powerFactor[0]; }, -1},
    {6, Enc::S16, Formula::Power, FormatReactivePower, "Var", 1038, "reactive_power_a",
     [](const ThreePhaseState& s) { return s.vars[0]; }, -1},
    {7, Enc::U16, Formula::Apparent, FormatApparentPower, "VA", 1042, "apparent_power_a",
     [](const ThreePhaseState& s) { return s.voltAmps[0]; }, -1},
    {8, Enc::U16, Formula::Voltage, FormatVoltage, "V", 1002, "voltage_b",
     [](const ThreePhaseState& s) { return s.volts[1]; }, -1},
    {9, Enc::U16, Formula::Voltage, FormatVoltage, "V", 1027, "line_voltage_ab",
     [](const ThreePhaseState& s) { return s.lineVolts[1]; }, -1},
    {10, Enc::U16, Formula::Current, FormatCurrent, "A", 1031, "current_b",
     [](const ThreePhaseState& s) { return s.amps[1]; }, -1},
    {12, Enc::S16, Formula::Power, FormatActivePower, "W", 1035, "active_power_b",
     [](const ThreePhaseState& s) { return s.watts[1]; }, -1},
    {13, Enc::S16, Formula::Factor, FormatPowerFactor, "", 1047, "power_factor_b",
     [](const ThreePhaseState& s) { return s.powerFactor[1]; }, -1},
    {14, Enc::S16, Formula::Power, FormatReactivePower, "Var", 1039, "reactive_power_b",
     [](const ThreePhaseState& s) { return s.vars[1]; }, -1},
    {15, Enc::U16, Formula::Apparent, FormatApparentPower, "VA", 1043, "apparent_power_b",
     [](const ThreePhaseState& s) { return s.voltAmps[1]; }, -1},
    {16, Enc::U16, Formula::Voltage, FormatVoltage, "V", 1003, "voltage_c",
     [](const ThreePhaseState& s) { return s.volts[2]; }, -1},
    {17, Enc::U16, Formula::Voltage, FormatVoltage, "V", 1028, "line_voltage_bc",
     [](const ThreePhaseState& s) { return s.lineVolts[2]; }, -1},
    {18, Enc::U16, Formula::Current, FormatCurrent, "A", 1032, "current_c",
     [](const ThreePhaseState& s) { return s.amps[2]; }, -1},
    {20, Enc::S16, Formula::Power, FormatActivePower, "W", 1036, "active_power_c",
     [](const ThreePhaseState& s) { return s.watts[2]; }, -1},
    {21, Enc::S16, Formula::Factor, FormatPowerFactor, "", 1048, "power_factor_c",
     [](const ThreePhaseState& s) { return s.powerFactor[2]; }, -1},
    {22, Enc::S16, Formula::Power, FormatReactivePower, "Var", 1040, "reactive_power_c",
     [](const ThreePhaseState& s) { return s.vars[2]; }, -1},
    {23, Enc::U16, Formula::Apparent, FormatApparentPower, "VA", 1044, "apparent_power_c",
     [](const ThreePhaseState& s) { return s.voltAmps[2]; }, -1},
    {24, Enc::U16, Formula::Current, FormatCurrent, "A", 1050, "current_zero_sequence",
     [](const ThreePhaseState& s) { return s.zeroSequenceAmps; }, -1},
    {25, Enc::U16, Formula::Voltage, FormatVoltage, "V", 1000, "voltage_mean",
     [](const ThreePhaseState& s) { return s.meanVolts; }, -1},
    {26, Enc::U16, Formula::Current, FormatCurrent, "A", 1029, "current_mean",
     [](const ThreePhaseState& s) { return s.meanAmps; }, -1},
    {27, Enc::U16, Formula::Frequency, FormatFrequency, "Hz", 1049, "frequency",
     [](const ThreePhaseState& s) { return s.hertz; }, -1},
    {28, Enc::S16, Formula::Power, FormatActivePower, "W", 1033, "active_power_total",
     [](const ThreePhaseState& s) { return s.totalWatts; }, -1},
    {29, Enc::S16, Formula::Factor, FormatPowerFactor, "", 1045, "power_factor_total",
     [](const ThreePhaseState& s) { return s.totalPowerFactor; }, -1},
    {30, Enc::S16, Formula::Power, FormatReactivePower, "Var", 1037, "reactive_power_total",
     [](const ThreePhaseState& s) { return s.totalVars; }, -1},
    {31, Enc::U16, Formula::Apparent, FormatApparentPower, "VA", 1041, "apparent_power_total",
     [](const ThreePhaseState& s) { return s.totalVoltAmps; }, -1},
    {33, Enc::U32LowWordFirst, Formula::Energy, FormatForwardActiveEnergy, "Wh", 1053,
     "active_energy_forward", nullptr, 0},
    {35, Enc::U32LowWordFirst, Formula::Energy, FormatReverseActiveEnergy, "Wh", 1054,
     "active_energy_reverse", nullptr, 1},
    {37, Enc::U32LowWordFirst, Formula::Energy, FormatForwardReactiveEnergy, "Varh", 1055,
     "reactive_energy_forward", nullptr, 2},
    {39, Enc::U32LowWordFirst, Formula::Energy, FormatReverseReactiveEnergy, "Varh", 1056,
     "reactive_energy_reverse", nullptr, 3},
};

// Received, never shown.
constexpr int kUndecodedRegisters[] = {3, 11, 19, 32};

// Control 1025 follows the 33 register rows: the mean of the three line voltages.
constexpr std::size_t kMeanIndex = std::size(kMeasureRows);
// Used for the one decoded entry that has no row in the table.
constexpr int kMeanControl = 1025;
// A change in one of these registers must move two results, its own and the mean.
constexpr int kLineVoltageRegisters[] = {1, 9, 17};

// Ratios and multiplier unlike each other, so each formula gives its own value.
constexpr unsigned kPt = 3;
constexpr unsigned kCt = 7;
// With 3, 7 and 5, one raw step is worth 0.03 as a voltage, 0.0007 as a current, 10.5 as a power,
// 4.2 as an apparent power and 21 as an energy, so a row that uses the wrong formula cannot pass.
constexpr int kK = 5;

// Turns a raw register number into the base unit. The caller must already have applied the sign or
// joined the two words, since r is taken as it is. Each formula is a plain product without an
// offset, so r = 1 gives the size of one register step; Step and the resolution checks rely on
// that.
double Scaled(Formula formula, double r, double pt, double ct, double k) {
    switch (formula) {
        case Formula::Voltage:
            return pt * r / 100.0;
        case Formula::Current:
            return ct * r / 10000.0;
        case Formula::Power:
            return pt * r * ct * k / 10.0;
        case Formula::Apparent:
            return pt * r * ct / 5.0;
        case Formula::Factor:
            return r / 10000.0;
        case Formula::Frequency:
            return r * 0.00106813;
        case Formula::Energy:
            return pt * r * ct;
    }
    // Reached only by a value outside the enum.
    return 0.0;
}

// One step of the register in the base unit at PT = CT = 1 and k = 4: how exactly the
// simulator can put a value there.
double Step(Formula formula) {
    // This gives 0.01 for a voltage, 0.0001 for a current, 0.4 for a power and 0.2 for an apparent
    // power.
    return Scaled(formula, 1.0, 1.0, 1.0, 4.0);
}

// A register value with the top bit set, so signed and unsigned readings differ.
std::uint16_t Distinct(int reg) {
    // Register 0 gives 0x8123 and register 40 gives 0x83CB. The sum stays below 0x8000 for the
    // whole block, so the OR never merges two bits and no two registers share a value.
    return static_cast<std::uint16_t>(0x8000 | (0x0123 + 0x0011 * reg));
}

// Applies the sign of a 16-bit word: 0x8123 is 33059 as U16 but -32477 as S16. A 32-bit row must
// not be passed here, as its two words are joined by the callers.
double Reading(Enc enc, std::uint16_t word) {
    return enc == Enc::S16 ? static_cast<double>(static_cast<std::int16_t>(word))
                           : static_cast<double>(word);
}

using Block = std::vector<std::uint8_t>;

// Registers are stored high byte first, so register 9 is bytes 18 and 19. The number counts from
// the start of the block, not from the meter's address space, and at() throws when it lies past
// the end.
std::uint16_t Word(const Block& block, int reg) {
    return static_cast<std::uint16_t>(block.at(2 * reg) << 8 | block.at(2 * reg + 1));
}

// The inverse of Word: 0x8123 in register 2 puts 0x81 in byte 4 and 0x23 in byte 5.
void PutWord(Block& block, int reg, std::uint16_t value) {
    block.at(2 * reg) = static_cast<std::uint8_t>(value >> 8);
    block.at(2 * reg + 1) = static_cast<std::uint8_t>(value & 0xFF);
}

// The decoder gets a bare pointer without a length, so the block must hold all 82 bytes of the 41
// registers.
std::vector<Measurement> Decode(const Block& block) {
    return DecodeMeasurementBlock(block.data(), kPt, kCt, kK);
}

// Gives the indexes in ascending order, which the comparison in ExpectOnlyRow depends on. It stops
// at the shorter vector, so a difference in size has to be checked by the caller. Value and text
// both count: a change in either one marks the entry.
std::vector<std::size_t> Changed(const std::vector<Measurement>& before,
                                 const std::vector<Measurement>& after) {
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i].value != after[i].value || before[i].text != after[i].text) {
            changed.push_back(i);
        }
    }
    return changed;
}

bool IsLineVoltage(int reg) {
    return std::find(std::begin(kLineVoltageRegisters), std::end(kLineVoltageRegisters), reg) !=
           std::end(kLineVoltageRegisters);
}

// Register `row` was changed so that it now reads `r` in `after`: exactly its own control
// changed (and the mean line voltage with a line voltage), by the row's formula.
void ExpectOnlyRow(std::size_t index, double r, const Block& block,
                   const std::vector<Measurement>& before, const std::vector<Measurement>& after) {
    const MeasureRow& row = kMeasureRows[index];
    // Must come first, because the lines below index up to kMeanIndex. A failure here leaves this
    // helper only; the calling test goes on.
    ASSERT_EQ(after.size(), kMeanIndex + 1);
    std::vector<std::size_t> expected{index};
    if (IsLineVoltage(row.reg)) {
        // Appended last because kMeanIndex is greater than any row index, which keeps the list in
        // the order that Changed produces.
        expected.push_back(kMeanIndex);
    }
    EXPECT_EQ(Changed(before, after), expected);
    const Measurement& m = after[index];
    EXPECT_EQ(m.id, row.control);
    EXPECT_STREQ(m.key, row.key);
    EXPECT_STREQ(m.unit, row.unit);
    EXPECT_DOUBLE_EQ(m.value, Scaled(row.formula, r, kPt, kCt, kK));
    // The text is expected from the decoded value itself, so a difference in the last bits that
    // the line above tolerates cannot cause a second failure here.
    EXPECT_EQ(m.text, row.format(m.value));

    const Measurement& mean = after[kMeanIndex];
    EXPECT_EQ(mean.id, kMeanControl);
    // All three words are read from the block, since those not written may hold simulator values.
    // With register 1 alone at 0x8134 = 33076 and PT 3, the mean is 3 x 33076 / 100 / 3 = 330.76.
    const double sum = static_cast<double>(Word(block, 1) + Word(block, 9) + Word(block, 17));
    EXPECT_DOUBLE_EQ(mean.value, kPt * sum / 100.0 / 3.0);
    EXPECT_EQ(mean.text, FormatVoltage(mean.value));
}

// The words to write for one case of a row: a 16-bit row takes its distinct value; a 32-bit
// row is tried with its low and its high word alone.
struct Written {
    const char* what;
    std::vector<std::pair<int, std::uint16_t>> words;
    // The raw number expected when the other half of a 32-bit pair is zero. The simulator test
    // does not use it for energies, as there the other half keeps its live value.
    double reading;
};

std::vector<Written> CasesOf(const MeasureRow& row) {
    const std::uint16_t value = Distinct(row.reg);
    if (row.enc != Enc::U32LowWordFirst) {
        return {{"16 bits", {{row.reg, value}}, Reading(row.enc, value)}};
    }
    // Taken from the next register number, so the two halves differ and a swapped word order
    // shows.
    const std::uint16_t high = Distinct(row.reg + 1);
    // For register 33 the low word alone reads 0x8354 = 33620. The factor 65536.0 makes the high
    // product a double; with the top bit set it would overflow a 32-bit int.
    return {{"low word", {{row.reg, value}}, static_cast<double>(value)},
            {"high word", {{row.reg + 1, high}}, 65536.0 * high}};
}

TEST(MeasurementMap, DecoderShowsEachRegisterInItsControlByItsFormula) {
    const Block zero(2 * meter::kMeasureRegisters, 0);
    // The baseline is an all-zero block, against which each case below is compared.
    const std::vector<Measurement> before = Decode(zero);
    for (std::size_t i = 0; i < kMeanIndex; ++i) {
        for (const Written& w : CasesOf(kMeasureRows[i])) {
            SCOPED_TRACE("register " + std::to_string(kMeasureRows[i].reg) + ", " + w.what);
            // A fresh copy for each case, so that words from an earlier case do not show up as
            // changes.
            Block block = zero;
            for (const auto& [reg, value] : w.words) {
                PutWord(block, reg, value);
            }
            ExpectOnlyRow(i, w.reading, block, before, Decode(block));
        }
    }
    for (const int reg : kUndecodedRegisters) {
        Block block = zero;
        // All bits set differs from the baseline whether read as signed or unsigned, so decoding
        // this register anywhere would show.
        PutWord(block, reg, 0xFFFF);
        EXPECT_TRUE(Changed(before, Decode(block)).empty()) << "register " << reg;
    }
}

// Polls the simulator and returns the data bytes of the reply, ready for Decode. The request goes
// to address 1, so the meter must still answer there.
Block MeasurementBlockOnTheWire(MeterModel& meter) {
    const Bytes request = ReadRequest(1, meter::kMeasureBlock, meter::kMeasureRegisters);
    const auto reply = meter.Handle(request.data(), request.size());
    EXPECT_TRUE(reply);
    // The right length is 82 data bytes plus 5 around them, 87 in all. Otherwise a zero block of
    // full size is returned, so the decoder does not read past the end of a short reply.
    if (!reply || reply->size() != 2u * meter::kMeasureRegisters + 5) {
        return Block(2 * meter::kMeasureRegisters, 0);
    }
    // Drops the three bytes before the data and the two after it.
    return Block(reply->begin() + 3, reply->end() - 2);
}

// A register set in the simulator reaches the decoder through the read reply at the place
// the table gives; a 32-bit pair is the simulator's energy of that row.
TEST(MeasurementMap, SimulatorRegistersReachTheSameControls) {
    for (std::size_t i = 0; i < kMeanIndex; ++i) {
        const MeasureRow& row = kMeasureRows[i];
        for (const Written& w : CasesOf(row)) {
            SCOPED_TRACE("register " + std::to_string(row.reg) + ", " + w.what);
            // A new meter for each case keeps registers set by an earlier one out of the baseline.
            MeterModel meter;
            meter.Advance(123.0);  // live values and energies not zero
            // The two polls below must differ only by the register written; values that moved on
            // between them would appear as further changes.
            meter.SetFrozen(true);
            const std::vector<Measurement> before = Decode(MeasurementBlockOnTheWire(meter));
            std::uint32_t energy = row.energy >= 0 ? meter.Energy(row.energy) : 0;
            for (const auto& [reg, value] : w.words) {
                meter.SetRegister(static_cast<std::uint16_t>(reg), value);
                EXPECT_EQ(meter.Register(static_cast<std::uint16_t>(reg)), value);
                if (row.energy >= 0) {
                    // Replaces one half and keeps the other: from 0x00010002, a low word of 0x8354
                    // gives 0x00018354. The value is widened before the shift so that its top bit
                    // is kept.
                    energy = reg == row.reg ? (energy & 0xFFFF0000u) | value
                                            : (energy & 0x0000FFFFu) | std::uint32_t{value} << 16;
                }
            }
            const Block block = MeasurementBlockOnTheWire(meter);
            // Taken from the reply rather than from w.reading, because an energy pair still holds
            // the half that was not written.
            const double reading = row.enc == Enc::U32LowWordFirst
                                       ? 65536.0 * Word(block, row.reg + 1) + Word(block, row.reg)
                                       : Reading(row.enc, Word(block, row.reg));
            if (row.energy >= 0) {
                EXPECT_EQ(meter.Energy(row.energy), energy);
                EXPECT_EQ(reading, static_cast<double>(energy));
            } else {
                EXPECT_EQ(reading, w.reading);
            }
            ExpectOnlyRow(i, reading, block, before, Decode(block));
        }
    }
}

// Each quantity of the three-phase state lands in the register the table gives, scaled for
// PT = CT = 1 and k = 4; the values differ by more than a register step.
TEST(MeasurementMap, SimulatorEncodesEachQuantityIntoItsRegister) {
    ThreePhaseState s;
    const double volts[3] = {231.01, 232.02, 233.03};
    const double lineVolts[3] = {401.04, 402.05, 403.06};
    const double amps[3] = {1.1111, 2.2222, 3.3333};
    // The negative entries test the signed registers: -0.8222 is stored as -8222, which read as
    // unsigned would come back as 5.7314.
    const double factors[3] = {0.9111, -0.8222, 0.7333};
    // The powers are whole multiples of the 0.4 step, for example 1011.2 = 2528 x 0.4, and the
    // largest stays well within a signed 16-bit word.
    const double watts[3] = {1011.2, -2022.4, 3033.6};
    const double vars[3] = {411.6, 822.0, -1233.2};
    const double voltAmps[3] = {1100.2, 2200.4, 3300.6};
    for (int p = 0; p < 3; ++p) {
        s.volts[p] = volts[p];
        s.lineVolts[p] = lineVolts[p];
        s.amps[p] = amps[p];
        s.powerFactor[p] = factors[p];
        s.watts[p] = watts[p];
        s.vars[p] = vars[p];
        s.voltAmps[p] = voltAmps[p];
    }
    s.zeroSequenceAmps = 0.4444;
    s.meanVolts = 234.04;
    s.meanAmps = 2.5555;
    s.hertz = 49.987;
    s.totalWatts = 4044.4;
    s.totalVars = -5055.6;
    s.totalVoltAmps = 6600.8;
    s.totalPowerFactor = 0.6444;
    // The halves of each number differ, so a swapped pair fails. Index 1 must put 0xF1A7 in
    // register 35 and 0x8002 in register 36.
    const std::uint32_t energies[4] = {0x0001E240u, 0x8002F1A7u, 0x00030D41u, 0x7FFFFFFEu};

    std::uint16_t registers[meter::kMeasureRegisters] = {};
    EncodeMeasurements(s, energies, registers);
    for (const MeasureRow& row : kMeasureRows) {
        SCOPED_TRACE("register " + std::to_string(row.reg));
        if (row.enc == Enc::U32LowWordFirst) {
            EXPECT_EQ(std::uint32_t{registers[row.reg + 1]} << 16 | registers[row.reg],
                      energies[row.energy]);
            // Energy rows have no quantity function, so they must not reach the call below.
            continue;
        }
        const double shown =
            Scaled(row.formula, Reading(row.enc, registers[row.reg]), 1.0, 1.0, 4.0);
        // Rounding to the nearest step is off by at most half a step, 0.005 for a voltage; the
        // small addition absorbs floating-point error.
        EXPECT_NEAR(shown, row.quantity(s), Step(row.formula) / 2 + 1e-9);
    }
}

// The fields of the system-parameter block: register, data bytes (high byte, low byte; -1
// where only the low byte counts) and the write register of the command that sets it.
struct SystemField {
    const char* name;
    // The full register number. Its low byte in the poll is 2 x (reg - 0x0300) + 1, so PT at
    // 0x0307 has byte 15.
    int reg;
    int highByte;
    int lowByte;
    // Twice the register's offset in the block: accuracy is written at 0x0022 and read at offset
    // 0x11, that is 0x0311.
    int writeReg;  // -1: no command writes it
    // Set for PT and CT, whose command carries two words: the sample first, then 0.
    bool writeTwo;
    unsigned (*parsed)(const meter::SettingsBlock&);
    // Empty where the test has no view of the simulator to compare with.
    std::optional<unsigned> (*model)(const MeterModel&);
    std::uint16_t sample;  // a value the meter takes
    int programIndex;      // the shared constant that names the register
};

// The PT and CT samples are 0x1234 and 0x2345, with both bytes nonzero and different, so swapped
// or lost bytes show. The other samples fit in one byte.
const SystemField kSystemFields[] = {
    {"slave address", 0x0300, -1, 1, 0x0000, false,
     [](const meter::SettingsBlock& p) -> unsigned { return p.address; },
     [](const MeterModel& m) -> std::optional<unsigned> { return m.Identity().address; }, 5,
     meter::kSysAddress},
    {"wiring mode", 0x0301, -1, 3, 0x0002, false,
     [](const meter::SettingsBlock& p) -> unsigned { return p.wiring; },
     [](const MeterModel& m) -> std::optional<unsigned> { return m.Wiring(); }, 4,
     meter::kSysWiring},
    {"shown only", 0x0305, -1, 11, -1, false,
     [](const meter::SettingsBlock& p) -> unsigned { return p.shown; },
     [](const MeterModel&) -> std::optional<unsigned> { return std::nullopt; }, 6,
     meter::kSysShownOnly},
    {"decimal exponent", 0x0306, -1, 13, -1, false,
     [](const meter::SettingsBlock& p) -> unsigned { return p.exponent; },
     [](const MeterModel&) -> std::optional<unsigned> { return std::nullopt; }, 5,
     meter::kSysDecimalExponent},
    {"PT", 0x0307, 14, 15, 0x000E, true,
     [](const meter::SettingsBlock& p) -> unsigned { return p.pt; },
     [](const MeterModel& m) -> std::optional<unsigned> { return m.Pt(); }, 4660, meter::kSysPt},
    {"CT", 0x0309, 18, 19, 0x0012, true,
     [](const meter::SettingsBlock& p) -> unsigned { return p.ct; },
     [](const MeterModel& m) -> std::optional<unsigned> { return m.Ct(); }, 9029, meter::kSysCt},
    {"accuracy class", 0x0311, -1, 35, 0x0022, false,
     [](const meter::SettingsBlock& p) -> unsigned { return p.accuracy; },
     [](const MeterModel& m) -> std::optional<unsigned> { return m.Accuracy(); }, 1,
     meter::kSysAccuracy},
    // No table names these two: they sit where the commands' write registers, halved, point.
    {"parity code", 0x0303, -1, 7, 0x0006, false,
     [](const meter::SettingsBlock& p) -> unsigned { return p.parityCode; },
     [](const MeterModel& m) -> std::optional<unsigned> {
         // The model holds the parity itself, so it is turned back into its code before it can be
         // compared with the sample.
         return static_cast<unsigned>(MeterModel::CodeOfParity(m.Identity().parity));
     },
     2, meter::kSysParity},
    {"baud code", 0x0304, -1, 9, 0x0008, false,
     [](const meter::SettingsBlock& p) -> unsigned { return p.baudCode; },
     [](const MeterModel& m) -> std::optional<unsigned> {
         return static_cast<unsigned>(MeterModel::CodeOfBaud(m.Identity().baud));
     },
     2, meter::kSysBaud},
};

// Two bytes for each of the 19 registers of the system block.
constexpr int kSystemBytes = 38;

TEST(SystemMap, ParserTakesEachFieldFromItsBytes) {
    for (int byte = 0; byte < kSystemBytes; ++byte) {
        Block block(kSystemBytes, 0);
        // With one nonzero byte at a time, a field that changes must have read that very byte.
        block[byte] = 0xA5;
        const meter::SettingsBlock p = meter::ParseSettingsBlock(block.data());
        for (const SystemField& f : kSystemFields) {
            // For PT, byte 14 gives 0xA500 = 42240 and byte 15 gives 165. A one-byte field must
            // ignore its high byte: byte 0 leaves the slave address at 0.
            const unsigned expected =
                (byte == f.lowByte ? 0xA5u : 0u) + (byte == f.highByte ? 0xA5u * 256 : 0u);
            EXPECT_EQ(f.parsed(p), expected) << f.name << ", byte " << byte;
        }
    }
}

// The command's write (or the register itself, where no command writes it) shows in the
// next poll at the field's bytes, in the parsed field and in the simulator's own view.
TEST(SystemMap, SimulatorHoldsEachFieldWhereThePollReadsIt) {
    for (const SystemField& f : kSystemFields) {
        SCOPED_TRACE(f.name);
        MeterModel meter;
        if (f.writeReg < 0) {
            meter.SetRegister(static_cast<std::uint16_t>(f.reg), f.sample);
        } else {
            const auto reg = static_cast<std::uint16_t>(f.writeReg);
            const Bytes request =
                f.writeTwo ? WriteTwo(1, reg, f.sample, 0) : WriteOne(1, reg, f.sample);
            const auto reply = meter.Handle(request.data(), request.size());
            ASSERT_TRUE(reply);
            EXPECT_EQ((*reply)[1], request[1]) << "confirmed, not refused";
            // The checks below look at the state after the write has been committed, so this has
            // to come before them.
            meter.CommitPending();
        }
        EXPECT_EQ(meter.Register(static_cast<std::uint16_t>(f.reg)), f.sample);
        if (const auto held = f.model(meter)) {
            EXPECT_EQ(*held, f.sample);
        }

        // Asked of the model each time, because the slave address row has just moved the meter
        // from 1 to 5 and a poll to 1 would miss it.
        const std::uint8_t address = meter.Identity().address;
        const Bytes request = ReadRequest(address, meter::kSystemBlock, meter::kSystemRegisters);
        const auto poll = meter.Handle(request.data(), request.size());
        ASSERT_TRUE(poll);
        ASSERT_EQ(poll->size(), kSystemBytes + 5u);
        const Block data(poll->begin() + 3, poll->end() - 2);
        // For a one-byte field the byte before it is included too; as its sample is below 256,
        // that byte must be zero. For PT the sum is 0x12 x 256 + 0x34 = 4660.
        const int high = f.highByte >= 0 ? f.highByte : f.lowByte - 1;
        EXPECT_EQ(data[high] * 256 + data[f.lowByte], f.sample);
        EXPECT_EQ(f.parsed(meter::ParseSettingsBlock(data.data())), f.sample);
    }
}

// The digits after the point of a text in the base unit: what the log prints of the value.
int DecimalsOf(const std::string& text) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos) {
        return 0;
    }
    // The digits may run to the end of the text or stop at a unit. In "991.77 V" the point is at 3
    // and the space at 6, which gives 6 - 3 - 1 = 2.
    const std::size_t end = text.find_first_not_of("0123456789", point + 1);
    return static_cast<int>((end == std::string::npos ? text.size() : end) - point - 1);
}

TEST(MeasurementMap, ColumnsListTheQuantitiesInTheirOrder) {
    const auto columns = MeasurementColumns();
    // Stops the test before a short list is indexed below.
    ASSERT_EQ(columns.size(), kMeanIndex + 1);
    for (std::size_t i = 0; i < kMeanIndex; ++i) {
        const MeasureRow& row = kMeasureRows[i];
        SCOPED_TRACE(row.key);
        EXPECT_EQ(columns[i].id, row.control);
        EXPECT_STREQ(columns[i].key, row.key);
        EXPECT_STREQ(columns[i].unit, row.unit);
        // The count is read off a formatted value, so the columns cannot drift from the display
        // format.
        EXPECT_EQ(columns[i].decimals, DecimalsOf(row.format(1.0)));
        // Rows that share a unit must also share their number of decimals, since this lookup sees
        // the unit alone.
        EXPECT_EQ(DecimalsOfUnit(row.unit), columns[i].decimals);
    }
    EXPECT_EQ(columns[kMeanIndex].id, kMeanControl);
    EXPECT_STREQ(columns[kMeanIndex].key, "line_voltage_mean");
    EXPECT_STREQ(columns[kMeanIndex].unit, "V");
    EXPECT_EQ(columns[kMeanIndex].decimals, 2);
}

// A worked reply: settings with PT 3, CT 7, then every register distinct, scaled with k 5.
TEST(MeasurementMap, ReadingScalesWithTheSettingsItCarries) {
    Block settings(kSystemBytes, 0);
    PutWord(settings, meter::kSysAddress, 9);
    // The constant is an offset within the block: PT at 7 fills bytes 14 and 15.
    PutWord(settings, meter::kSysPt, kPt);
    PutWord(settings, meter::kSysCt, kCt);
    Block block(2 * meter::kMeasureRegisters, 0);
    for (int reg = 0; reg < meter::kMeasureRegisters; ++reg) {
        PutWord(block, reg, Distinct(reg));
    }
    const meter::Reading reading =
        meter::BuildReading(meter::ParseSettingsBlock(settings.data()), block.data(), kK);
    EXPECT_EQ(reading.settings.address, 9);
    EXPECT_EQ(reading.settings.pt, kPt);
    EXPECT_EQ(reading.settings.ct, kCt);
    EXPECT_EQ(reading.powerScale, kK);
    ASSERT_EQ(reading.quantities.size(), kMeanIndex + 1);
    for (std::size_t i = 0; i < kMeanIndex; ++i) {
        const MeasureRow& row = kMeasureRows[i];
        SCOPED_TRACE(row.key);
        const double r = row.enc == Enc::U32LowWordFirst
                             ? 65536.0 * Word(block, row.reg + 1) + Word(block, row.reg)
                             : Reading(row.enc, Word(block, row.reg));
        const Measurement& m = reading.quantities[i];
        EXPECT_STREQ(m.key, row.key);
        EXPECT_STREQ(m.unit, row.unit);
        EXPECT_DOUBLE_EQ(m.value, Scaled(row.formula, r, kPt, kCt, kK));
        EXPECT_EQ(m.text, row.format(m.value));
        // The resolution is the worth of one raw step at the ratios of this reading, hence r = 1.
        EXPECT_DOUBLE_EQ(m.resolution, Scaled(row.formula, 1.0, kPt, kCt, kK));
        // Compares addresses: Find must return the element inside quantities, not an equal entry
        // elsewhere.
        EXPECT_EQ(reading.Find(row.key), &m);
    }
    const Measurement& mean = reading.quantities[kMeanIndex];
    // One step in one of the three line voltages moves their mean by a third of a voltage step,
    // here 0.03 / 3 = 0.01.
    EXPECT_DOUBLE_EQ(mean.resolution, kPt / 100.0 / 3.0);
    EXPECT_EQ(reading.Find("line_voltage_mean"), &mean);
    // Only a whole key matches; "voltage" is merely the start of several keys.
    EXPECT_EQ(reading.Find("voltage"), nullptr);

    // A few by hand: register 0 holds 0x8123 = 33059.
    const Measurement* volts = reading.Find("voltage_a");
    ASSERT_NE(volts, nullptr);
    // 3 x 33059 / 100 = 991.77.
    EXPECT_EQ(volts->text, "991.77 V");
    EXPECT_DOUBLE_EQ(volts->resolution, 0.03);
    const Measurement* amps = reading.Find("current_a");
    ASSERT_NE(amps, nullptr);
    EXPECT_DOUBLE_EQ(amps->resolution, 0.0007);
    const Measurement* watts = reading.Find("active_power_a");
    ASSERT_NE(watts, nullptr);
    EXPECT_DOUBLE_EQ(watts->resolution, 10.5);  // 3 x 7 x 5 / 10
}

TEST(MeterMap, SharedConstantsMatchTheTables) {
    EXPECT_EQ(meter::kMeasureBlock, 0x0000);
    EXPECT_EQ(meter::kMeasureRegisters, 41);
    EXPECT_EQ(meter::kSystemBlock, 0x0300);
    EXPECT_EQ(meter::kSystemRegisters, kSystemBytes / 2);
    // This number falls inside the system block, at offset 10, yet none of the system fields
    // describes it.
    EXPECT_EQ(meter::kMultiplierRegister, 0x030A);
    for (const SystemField& f : kSystemFields) {
        // Ties each offset to its full register number: 0x0300 + 7 is PT at 0x0307.
        EXPECT_EQ(meter::kSystemBlock + f.programIndex, f.reg) << f.name;
    }
    for (const MeasureRow& row : kMeasureRows) {
        if (row.energy >= 0) {
            // The energy index must lead to the low word of its pair, for example index 1 to
            // register 35.
            EXPECT_EQ(meter::kEnergyRegister[row.energy], row.reg) << row.key;
        }
    }
    // The write registers of the commands.
    const std::pair<std::uint16_t, std::uint16_t> writes[] = {
        {reg::kAddress, 0x0000},    {reg::kWiring, 0x0002},       {reg::kClearGuard, 0x0004},
        {reg::kParity, 0x0006},     {reg::kBaud, 0x0008},         {reg::kPt, 0x000E},
        {reg::kCt, 0x0012},         {reg::kActiveEnergy, 0x001A}, {reg::kReactiveEnergy, 0x001C},
        {reg::kPreset1E, 0x001E},   {reg::kPreset20, 0x0020},     {reg::kAccuracy, 0x0022},
        {reg::kMultiplier, 0x030A},
    };
    // Most of these are twice the offset at which the poll shows the value, as with PT at 0x000E
    // and 0x0307; the multiplier has the same number here as in kMultiplierRegister.
    for (const auto& [program, documented] : writes) {
        EXPECT_EQ(program, documented);
    }
}

}  // namespace
