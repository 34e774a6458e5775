// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// The meter's registers and code tables, defined once for the window, the command line, the
// simulator and the tests.

namespace meter {

// Read blocks.
constexpr std::uint16_t kMeasureBlock = 0x0000;
constexpr std::uint16_t kMeasureRegisters = 41;
constexpr std::uint16_t kSystemBlock = 0x0300;
constexpr std::uint16_t kSystemRegisters = 19;
// The address probe reads the first register of the system block.
constexpr std::uint16_t kProbeRegisters = 1;
// The power multiplier selector, read alone.
constexpr std::uint16_t kMultiplierRegister = 0x030A;

// Registers of the system block by index (register kSystemBlock + index). The meter takes the
// same setting at write register 2 * index.
enum SystemIndex : int {
    kSysAddress = 0,
    kSysWiring = 1,
    kSysClearGuard = 2,
    kSysParity = 3,
    kSysBaud = 4,
    kSysShownOnly = 5,
    kSysDecimalExponent = 6,
    kSysPt = 7,
    kSysCt = 9,
    kSysMultiplierSelector = 10,
    kSysClearActive = 13,
    kSysClearReactive = 14,
    kSysPreset1E = 15,
    kSysPreset20 = 16,
    kSysAccuracy = 17,
};

// The four 32-bit energies of the measurement block, low register first: forward and reverse
// active, forward and reverse reactive.
constexpr std::uint16_t kEnergyRegister[4] = {33, 35, 37, 39};

// Highest count a read request may ask for.
constexpr std::uint16_t kMaxReadRegisters = 125;

// No register holds the two alarm status bytes: the window takes them from its receive
// buffer, past the end of an 87-byte measurement reply that starts it.
constexpr int kVoltStatusIndex = 95;
constexpr int kCurrStatusIndex = 96;

}  // namespace meter

// Write registers of the configuration commands.
namespace reg {
constexpr std::uint16_t kAddress = 0x0000;
constexpr std::uint16_t kWiring = 0x0002;
constexpr std::uint16_t kClearGuard = 0x0004;
constexpr std::uint16_t kParity = 0x0006;
constexpr std::uint16_t kBaud = 0x0008;
constexpr std::uint16_t kPt = 0x000E;
constexpr std::uint16_t kCt = 0x0012;
constexpr std::uint16_t kActiveEnergy = 0x001A;
constexpr std::uint16_t kReactiveEnergy = 0x001C;
constexpr std::uint16_t kPreset1E = 0x001E;
constexpr std::uint16_t kPreset20 = 0x0020;
constexpr std::uint16_t kAccuracy = 0x0022;
constexpr std::uint16_t kSystemBlock = meter::kSystemBlock;
constexpr std::uint16_t kMultiplier = meter::kMultiplierRegister;
constexpr std::uint16_t kMeasureBlock = meter::kMeasureBlock;
}  // namespace reg

namespace meter {

// The five line speeds, in the order of the meter's baud codes 0..4.
constexpr int kBaudRates[] = {1200, 2400, 4800, 9600, 19200};

// Baud code 0..4 of a rate, and back; nullopt for anything else.
std::optional<std::uint16_t> BaudCode(int baud);
std::optional<int> BaudOfCode(int code);

// Parity codes: the host's index is 0 none, 1 odd, 2 even; the meter's code swaps odd and
// even (0 none, 1 even, 2 odd).
std::optional<std::uint16_t> ParityCode(int parity);
std::optional<int> ParityOfCode(int code);

// How the meter is connected: which voltages and currents its terminals take.
enum class WiringSystem {
    ThreePhaseFourWire,    // three phase voltages to neutral, three CTs
    ThreePhaseThreeWire,   // line voltages with phase B as reference, CTs on A and C
    SinglePhaseTwoWire,    // phase A to neutral, one CT
    SinglePhaseThreeWire,  // A and B to neutral in opposition, two CTs
};

// Wiring modes 0..5 with a short English name each. A balanced mode measures one element and
// takes the other phases to be the same: three-phase four-wire phase A; three-phase
// three-wire the three line voltages and the current of phase A.
struct WiringMode {
    std::uint8_t code;
    std::string_view name;
    WiringSystem system;
    bool balanced;
};
std::span<const WiringMode> WiringModes();
std::optional<std::uint8_t> WiringCodeOfName(std::string_view name);
std::optional<WiringMode> WiringModeOfCode(std::uint8_t code);

// Ratio limits of the parameter dialog, and the address range of the address dialog.
constexpr unsigned kRatioMin = 1;
constexpr unsigned kRatioMax = 64000;

}  // namespace meter
