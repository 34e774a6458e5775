#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// Meter registers written by the configuration commands.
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
constexpr std::uint16_t kSystemBlock = 0x0300;
constexpr std::uint16_t kMultiplier = 0x030A;
constexpr std::uint16_t kMeasureBlock = 0x0000;
}  // namespace reg

// Meter baud code 0..4 for 1200..19200; nullopt for another rate.
std::optional<std::uint16_t> MeterBaudCode(int baud);
// Meter parity code for the host's index: none 0, odd 2, even 1.
std::optional<std::uint16_t> MeterParityCode(int parity);

// One write of a fixed sequence and whether the reply is collected after its wait.
struct SequenceStep {
    std::uint16_t reg;
    std::uint16_t value;
    bool collect;
};
// The four writes of the energy clear (sent with plain sleeps, nothing collected).
const std::vector<SequenceStep>& EnergyClearSequence();
// The nine writes of the factory initialisation.
const std::vector<SequenceStep>& FactoryInitSequence();
