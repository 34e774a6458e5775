// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/MeterModel.h"

#include <algorithm>
#include <cmath>

#include "link/ModbusFrames.h"
#include "meter/MeterMap.h"
#include "sim/ThreePhase.h"

namespace {

using namespace meter;

constexpr std::uint16_t kSystemStart = kSystemBlock;

constexpr std::uint8_t kIllegalFunction = 0x01;
constexpr std::uint8_t kIllegalAddress = 0x02;
constexpr std::uint8_t kIllegalValue = 0x03;
constexpr std::uint8_t kServerDeviceFailure = 0x04;

constexpr double kTwoTo32 = 4294967296.0;
// A longer step is a clock gone wrong, not time that passed.
constexpr double kLongestStepSeconds = 86400.0;

// Start-up energy totals, Wh: forward and reverse active, forward and reverse reactive.
constexpr double kInitialEnergy[4] = {152340.0, 1250.0, 48210.0, 320.0};

std::uint16_t Word(const std::uint8_t* at) {
    return static_cast<std::uint16_t>((at[0] << 8) | at[1]);
}

void PutWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

std::vector<std::uint8_t> WithCrc(std::vector<std::uint8_t> frame) {
    const auto length = static_cast<std::int16_t>(frame.size());
    frame.resize(frame.size() + 2);
    AppendCrc(frame.data(), length);
    return frame;
}

std::vector<std::uint8_t> Exception(const std::uint8_t* request, std::uint8_t code) {
    return WithCrc({request[0], static_cast<std::uint8_t>(request[1] | 0x80), code});
}

bool IsEnergyRegister(std::uint16_t address) {
    return address >= kEnergyRegister[0] && address < kMeasureRegisters;
}

}  // namespace

MeterModel::MeterModel(MeterIdentity identity) : m_identity(identity) {
    m_system[kSysShownOnly] = 2;
    m_system[kSysDecimalExponent] = 3;
    m_system[kSysPt] = 1;
    m_system[kSysCt] = 1;
    m_system[kSysMultiplierSelector] = 1;
    for (int e = 0; e < 4; ++e) {
        m_energyWh[e] = kInitialEnergy[e];
    }
    Refresh();
}

int MeterModel::BaudOfCode(int code) {
    return meter::BaudOfCode(code).value_or(-1);
}

int MeterModel::CodeOfBaud(int baud) {
    const std::optional<std::uint16_t> code = meter::BaudCode(baud);
    return code ? *code : -1;
}

int MeterModel::ParityOfCode(int code) {
    return meter::ParityOfCode(code).value_or(-1);
}

int MeterModel::CodeOfParity(int parity) {
    const std::optional<std::uint16_t> code = meter::ParityCode(parity);
    return code ? *code : -1;
}

int MeterModel::RequestLength(const std::uint8_t* data, std::size_t available) {
    if (available < 2) {
        return 0;
    }
    // Fixed-length requests of the standard function codes, so that every request can be
    // taken off the line whole and answered, if only with an exception.
    switch (data[1]) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 8:
            return 8;
        case 7:
        case 11:
        case 12:
        case 17:
            return 4;
        case 22:
            return 10;
        case 24:
            return 6;
        case 43:
            return 7;
        case 15:
        case 16:
            return available < 7 ? 0 : 9 + data[6];
        case 20:
        case 21:
            return available < 3 ? 0 : 5 + data[2];
        case 23:
            return available < 11 ? 0 : 13 + data[10];
        default:
            return -1;
    }
}

std::optional<std::vector<std::uint8_t>> MeterModel::Handle(const std::uint8_t* frame,
                                                            std::size_t length) {
    if (frame == nullptr || length < 4) {
        return std::nullopt;
    }
    const int expected = RequestLength(frame, length);
    if (expected <= 0 || static_cast<std::size_t>(expected) != length ||
        !CrcHolds(frame, 0, expected)) {
        return std::nullopt;
    }
    // Broadcasts and requests for other meters are not for us.
    if (frame[0] == 0 || frame[0] != m_identity.address) {
        return std::nullopt;
    }
    switch (frame[1]) {
        case 3:
            return Read(frame);
        case 6:
        case 16:
            return Write(frame, length);
        default:
            return Exception(frame, kIllegalFunction);
    }
}

std::vector<std::uint8_t> MeterModel::Read(const std::uint8_t* frame) {
    const std::uint16_t start = Word(frame + 2);
    const std::uint16_t count = Word(frame + 4);
    if (count < 1 || count > kMaxReadRegisters) {
        return Exception(frame, kIllegalValue);
    }
    const int end = start + count;
    const bool inMeasure = end <= kMeasureRegisters;
    const bool inSystem = start >= kSystemStart && end <= kSystemStart + kSystemRegisters;
    if (!inMeasure && !inSystem) {
        return Exception(frame, kIllegalAddress);
    }
    std::vector<std::uint8_t> reply{frame[0], 3, static_cast<std::uint8_t>(2 * count)};
    for (int a = start; a < end; ++a) {
        PutWord(reply, Register(static_cast<std::uint16_t>(a)));
    }
    return WithCrc(std::move(reply));
}

std::vector<std::uint8_t> MeterModel::Write(const std::uint8_t* frame, std::size_t length) {
    const std::uint16_t start = Word(frame + 2);
    const unsigned count = frame[1] == 6 ? 1u : Word(frame + 4);
    const auto touched = [&](const std::vector<std::uint16_t>& registers) {
        return std::any_of(registers.begin(), registers.end(), [&](std::uint16_t r) {
            return r >= start && static_cast<unsigned>(r - start) < count;
        });
    };
    if (touched(m_writeFaults.refused)) {
        return Exception(frame, kServerDeviceFailure);
    }
    if (!touched(m_writeFaults.forgotten)) {
        return frame[1] == 6 ? WriteSingle(frame, length) : WriteTwo(frame);
    }
    // The write runs its course, checks and reply included, on a copy that is then dropped.
    MeterModel copy = *this;
    return frame[1] == 6 ? copy.WriteSingle(frame, length) : copy.WriteTwo(frame);
}

MeterIdentity& MeterModel::PendingIdentity() {
    if (!m_pending) {
        m_pending = m_identity;
    }
    return *m_pending;
}

std::vector<std::uint8_t> MeterModel::WriteSingle(const std::uint8_t* frame, std::size_t length) {
    const std::uint16_t reg = Word(frame + 2);
    const std::uint16_t value = Word(frame + 4);
    switch (reg) {
        case reg::kAddress:
            // 0 is the broadcast address; a meter set to it could never answer again.
            if (value < 1 || value > 255) {
                return Exception(frame, kIllegalValue);
            }
            PendingIdentity().address = static_cast<std::uint8_t>(value);
            break;
        case reg::kWiring:
            if (value > 5) {
                return Exception(frame, kIllegalValue);
            }
            m_system[kSysWiring] = value;
            RefreshUnlessFrozen();
            break;
        case reg::kClearGuard:
            m_system[kSysClearGuard] = value;
            break;
        case reg::kParity:
            if (ParityOfCode(value) < 0) {
                return Exception(frame, kIllegalValue);
            }
            PendingIdentity().parity = ParityOfCode(value);
            break;
        case reg::kBaud:
            if (BaudOfCode(value) < 0) {
                return Exception(frame, kIllegalValue);
            }
            PendingIdentity().baud = BaudOfCode(value);
            break;
        case reg::kActiveEnergy:
        case reg::kReactiveEnergy: {
            const bool active = reg == reg::kActiveEnergy;
            m_system[active ? kSysClearActive : kSysClearReactive] = value;
            if (m_system[kSysClearGuard] == 1 && value == 0) {
                const int first = active ? 0 : 2;
                m_energyWh[first] = 0.0;
                m_energyWh[first + 1] = 0.0;
                Refresh();
            }
            break;
        }
        case reg::kPreset1E:
            m_system[kSysPreset1E] = value;
            break;
        case reg::kPreset20:
            m_system[kSysPreset20] = value;
            break;
        case reg::kAccuracy:
            m_system[kSysAccuracy] = value;
            break;
        default:
            return Exception(frame, kIllegalAddress);
    }
    return std::vector<std::uint8_t>(frame, frame + length);
}

std::vector<std::uint8_t> MeterModel::WriteTwo(const std::uint8_t* frame) {
    const std::uint16_t reg = Word(frame + 2);
    const std::uint16_t count = Word(frame + 4);
    if (count < 1 || count > 123 || frame[6] != 2 * count) {
        return Exception(frame, kIllegalValue);
    }
    if (count != 2 || (reg != reg::kPt && reg != reg::kCt)) {
        return Exception(frame, kIllegalAddress);
    }
    // A ratio is 32 bits, low word first, but the block holds 16: 0 and anything wider are refused.
    const std::uint16_t ratio = Word(frame + 7);
    if (ratio == 0 || Word(frame + 9) != 0) {
        return Exception(frame, kIllegalValue);
    }
    m_system[reg == reg::kPt ? kSysPt : kSysCt] = ratio;
    std::vector<std::uint8_t> reply(frame, frame + 6);
    return WithCrc(std::move(reply));
}

void MeterModel::CommitPending() {
    if (m_pending) {
        m_identity = *m_pending;
        m_pending.reset();
    }
}

void MeterModel::Advance(double seconds) {
    // Written so that NaN fails both comparisons and is ignored with +inf.
    if (m_frozen || !(seconds > 0.0 && seconds <= kLongestStepSeconds)) {
        return;
    }
    const ThreePhaseState before = StateAt(m_seconds);
    m_seconds += seconds;
    const ThreePhaseState after = StateAt(m_seconds);
    const double hours = seconds / 3600.0;
    const double watts = 0.5 * (before.totalWatts + after.totalWatts);
    const double vars = 0.5 * (before.totalVars + after.totalVars);
    m_energyWh[watts >= 0.0 ? 0 : 1] += std::abs(watts) * hours;
    m_energyWh[vars >= 0.0 ? 2 : 3] += std::abs(vars) * hours;
    for (double& energy : m_energyWh) {
        energy = std::fmod(energy, kTwoTo32);
    }
    Refresh();
}

ThreePhaseState MeterModel::StateAt(double seconds) const {
    const meter::WiringMode mode =
        meter::WiringModeOfCode(Wiring()).value_or(*meter::WiringModeOfCode(0));
    const TerminalPhasors site = SiteAt(seconds, mode.system, m_load ? &*m_load : nullptr);
    return MeterView(ApplyWiringFaults(site, mode.system, m_wiringFaults), mode);
}

void MeterModel::SetLoad(const std::optional<SiteLoad>& load) {
    m_load = load;
    Refresh();
}

void MeterModel::SetWiringFaults(const WiringFaults& faults) {
    if (faults.ptTenTimesTooSmall && !m_wiringFaults.ptTenTimesTooSmall) {
        m_system[kSysPt] = kMediumVoltagePt / 10;
    }
    m_wiringFaults = faults;
    Refresh();
}

void MeterModel::RefreshUnlessFrozen() {
    if (!m_frozen) {
        Refresh();
    }
}

void MeterModel::Refresh() {
    std::uint32_t energies[4];
    for (int e = 0; e < 4; ++e) {
        energies[e] = Energy(e);
    }
    std::uint16_t live[kMeasureRegisters];
    EncodeMeasurements(StateAt(m_seconds), energies, live);
    for (int n = 0; n < kMeasureRegisters; ++n) {
        if (IsEnergyRegister(static_cast<std::uint16_t>(n)) || !(m_held & (1ull << n))) {
            m_measure[n] = live[n];
        }
    }
}

std::uint16_t MeterModel::Register(std::uint16_t address) const {
    if (address < kMeasureRegisters) {
        return m_measure[address];
    }
    if (address < kSystemStart || address >= kSystemStart + kSystemRegisters) {
        return 0;
    }
    switch (address - kSystemStart) {
        case kSysAddress:
            return m_identity.address;
        case kSysParity:
            return m_lineCodes
                       ? m_lineCodes->second
                       : static_cast<std::uint16_t>(std::max(CodeOfParity(m_identity.parity), 0));
        case kSysBaud:
            return m_lineCodes
                       ? m_lineCodes->first
                       : static_cast<std::uint16_t>(std::max(CodeOfBaud(m_identity.baud), 0));
        default:
            return m_system[address - kSystemStart];
    }
}

void MeterModel::SetRegister(std::uint16_t address, std::uint16_t value) {
    if (IsEnergyRegister(address)) {
        const int index = (address - kEnergyRegister[0]) / 2;
        std::uint32_t energy = Energy(index);
        if ((address - kEnergyRegister[0]) % 2 == 0) {
            energy = (energy & 0xFFFF0000u) | value;
        } else {
            energy = (energy & 0x0000FFFFu) | (static_cast<std::uint32_t>(value) << 16);
        }
        SetEnergy(index, energy);
        return;
    }
    if (address < kMeasureRegisters) {
        m_measure[address] = value;
        m_held |= 1ull << address;
        return;
    }
    if (address < kSystemStart || address >= kSystemStart + kSystemRegisters) {
        return;
    }
    const int index = address - kSystemStart;
    if (index == kSysAddress) {
        m_identity.address = static_cast<std::uint8_t>(value);
    } else if (index == kSysParity) {
        if (ParityOfCode(value) >= 0) {
            m_identity.parity = ParityOfCode(value);
        }
    } else if (index == kSysBaud) {
        if (BaudOfCode(value) >= 0) {
            m_identity.baud = BaudOfCode(value);
        }
    } else {
        m_system[index] = value;
        if (index == kSysWiring) {
            RefreshUnlessFrozen();
        }
    }
}

void MeterModel::ReleaseRegisters() {
    m_held = 0;
    Refresh();
}

std::uint16_t MeterModel::Pt() const {
    return m_system[kSysPt];
}

std::uint16_t MeterModel::Ct() const {
    return m_system[kSysCt];
}

std::uint8_t MeterModel::Wiring() const {
    return static_cast<std::uint8_t>(m_system[kSysWiring] & 0xFF);
}

std::uint8_t MeterModel::Accuracy() const {
    return static_cast<std::uint8_t>(m_system[kSysAccuracy] & 0xFF);
}

std::uint32_t MeterModel::Energy(int index) const {
    if (index < 0 || index >= 4) {
        return 0;
    }
    return static_cast<std::uint32_t>(m_energyWh[index]);
}

void MeterModel::SetEnergy(int index, std::uint32_t value) {
    if (index < 0 || index >= 4) {
        return;
    }
    m_energyWh[index] = value;
    Refresh();
}
