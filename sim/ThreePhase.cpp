// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/ThreePhase.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "sim/SiteLoad.h"

namespace {

using meter::WiringSystem;

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kPhaseAngle[3] = {0.0, -kTwoPi / 3.0, kTwoPi / 3.0};
// Single-phase three-wire: the two halves of one winding, in opposition.
constexpr double kSplitPhaseAngle[2] = {0.0, std::numbers::pi};
constexpr double kVoltOffset[3] = {0.8, -0.6, 0.3};
// The frequency register counts in steps of this many hertz.
constexpr double kHertzPerCount = 0.00106813;

struct Load {
    double amps;
    double powerFactor;
    double wander;  // share the current wanders by
};
constexpr Load kLoads[3] = {{4.20, 0.92, 0.08}, {3.60, 0.87, 0.08}, {4.85, 0.95, 0.08}};
// One phase alone carries more, so that it stays above the wiring check's 1 kW of load, and
// wanders less, so that it stays below 1.2 x a 5 A CT's rated secondary.
constexpr Load kSinglePhaseLoad = {5.50, 0.95, 0.04};

// Slow wander with incommensurate periods, so the values never repeat in step.
double Wander(double seconds, double periodSeconds, double phase) {
    return std::sin(kTwoPi * seconds / periodSeconds + phase);
}

std::uint16_t Unsigned(double value) {
    return static_cast<std::uint16_t>(std::clamp(std::lround(value), 0L, 65535L));
}

std::uint16_t Signed(double value) {
    const long clamped = std::clamp(std::lround(value), -32768L, 32767L);
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(clamped));
}

double FactorOf(double watts, double voltAmps) {
    return voltAmps > 0.0 ? watts / voltAmps : 1.0;
}

void ShowPhase(ThreePhaseState& s, const TerminalPhasors& at, int p) {
    const std::complex<double> power = at.volts[p] * std::conj(at.amps[p]);
    s.volts[p] = std::abs(at.volts[p]);
    s.amps[p] = std::abs(at.amps[p]);
    s.watts[p] = power.real();
    s.vars[p] = power.imag();
    s.voltAmps[p] = s.volts[p] * s.amps[p];
    s.powerFactor[p] = FactorOf(s.watts[p], s.voltAmps[p]);
}

// Totals as `factor` x the sums of the first `phases` phases.
void SumPhases(ThreePhaseState& s, int phases, double factor) {
    for (int p = 0; p < phases; ++p) {
        s.totalWatts += factor * s.watts[p];
        s.totalVars += factor * s.vars[p];
        s.totalVoltAmps += factor * s.voltAmps[p];
        s.meanVolts += s.volts[p] / phases;
        s.meanAmps += s.amps[p] / phases;
    }
    s.totalPowerFactor = FactorOf(s.totalWatts, s.totalVoltAmps);
}

void ShowFourWire(ThreePhaseState& s, const TerminalPhasors& at, bool balanced) {
    if (balanced) {
        ShowPhase(s, at, 0);
        SumPhases(s, 1, 3.0);
        return;
    }
    for (int p = 0; p < 3; ++p) {
        ShowPhase(s, at, p);
    }
    s.lineVolts[0] = std::abs(at.volts[2] - at.volts[0]);
    s.lineVolts[1] = std::abs(at.volts[0] - at.volts[1]);
    s.lineVolts[2] = std::abs(at.volts[1] - at.volts[2]);
    s.zeroSequenceAmps = std::abs(at.amps[0] + at.amps[1] + at.amps[2]) / 3.0;
    SumPhases(s, 3, 1.0);
}

// Two elements, A and C against B (balanced: A alone, its line voltage AB 30 degrees ahead
// of phase A). Phase B's current is what the other two leave: a three-wire load's currents
// sum to 0.
void ShowThreeWire(ThreePhaseState& s, const TerminalPhasors& at, bool balanced) {
    const std::complex<double> ab = at.volts[0] - at.volts[1];
    const std::complex<double> cb = at.volts[2] - at.volts[1];
    s.lineVolts[0] = std::abs(cb - ab);
    s.lineVolts[1] = std::abs(ab);
    s.lineVolts[2] = std::abs(cb);
    std::complex<double> power;
    s.amps[0] = std::abs(at.amps[0]);
    if (balanced) {
        power =
            std::sqrt(3.0) * ab * std::polar(1.0, -std::numbers::pi / 6.0) * std::conj(at.amps[0]);
        s.meanAmps = s.amps[0];
    } else {
        s.amps[1] = std::abs(at.amps[0] + at.amps[2]);
        s.amps[2] = std::abs(at.amps[2]);
        power = ab * std::conj(at.amps[0]) + cb * std::conj(at.amps[2]);
        s.meanAmps = (s.amps[0] + s.amps[1] + s.amps[2]) / 3.0;
    }
    s.totalWatts = power.real();
    s.totalVars = power.imag();
    s.totalVoltAmps = std::abs(power);
    s.totalPowerFactor = FactorOf(s.totalWatts, s.totalVoltAmps);
}

}  // namespace

TerminalPhasors SiteAt(double seconds, WiringSystem system, const SiteLoad* load) {
    TerminalPhasors at;
    at.hertz = 50.0 + 0.02 * Wander(seconds, 61.0, 0.0);
    const int phases = system == WiringSystem::SinglePhaseTwoWire     ? 1
                       : system == WiringSystem::SinglePhaseThreeWire ? 2
                                                                      : 3;
    for (int p = 0; p < phases; ++p) {
        const Load& usual =
            system == WiringSystem::SinglePhaseTwoWire ? kSinglePhaseLoad : kLoads[p];
        const double volts = 230.0 + kVoltOffset[p] + 1.2 * Wander(seconds, 37.0, 2.1 * p);
        double amps = usual.amps * (1.0 + usual.wander * Wander(seconds, 23.0, 1.3 * p));
        double lag =
            std::acos(usual.powerFactor) + 0.03 * Wander(seconds, 53.0, static_cast<double>(p));
        if (load != nullptr) {
            const PhaseLoad& set = load->phases[p];
            amps = set.amps;
            lag = std::acos(set.powerFactor.value_or(usual.powerFactor)) * (set.leading ? -1 : 1);
        }
        const double angle =
            system == WiringSystem::SinglePhaseThreeWire ? kSplitPhaseAngle[p] : kPhaseAngle[p];
        at.volts[p] = std::polar(volts, angle);
        at.amps[p] = std::polar(amps, angle - lag);
    }
    if (system == WiringSystem::ThreePhaseThreeWire) {
        at.amps[1] = -(at.amps[0] + at.amps[2]);
    }
    return at;
}

ThreePhaseState MeterView(const TerminalPhasors& at, const meter::WiringMode& mode) {
    ThreePhaseState s;
    s.hertz = at.hertz;
    switch (mode.system) {
        case WiringSystem::ThreePhaseFourWire:
            ShowFourWire(s, at, mode.balanced);
            break;
        case WiringSystem::ThreePhaseThreeWire:
            ShowThreeWire(s, at, mode.balanced);
            break;
        case WiringSystem::SinglePhaseTwoWire:
            ShowPhase(s, at, 0);
            SumPhases(s, 1, 1.0);
            break;
        case WiringSystem::SinglePhaseThreeWire:
            ShowPhase(s, at, 0);
            ShowPhase(s, at, 1);
            s.lineVolts[1] = std::abs(at.volts[0] - at.volts[1]);
            SumPhases(s, 2, 1.0);
            break;
    }
    return s;
}

ThreePhaseState ThreePhaseAt(double seconds) {
    const meter::WiringMode mode = *meter::WiringModeOfCode(0);
    return MeterView(SiteAt(seconds, mode.system), mode);
}

void EncodeMeasurements(const ThreePhaseState& s, const std::uint32_t (&energyWh)[4],
                        std::uint16_t (&r)[meter::kMeasureRegisters]) {
    const auto volts = [](double v) { return Unsigned(v * 100.0); };
    const auto amps = [](double a) { return Unsigned(a * 10000.0); };
    const auto power = [](double w) { return Signed(w * 10.0 / 4.0); };
    const auto factor = [](double pf) { return Signed(pf * 10000.0); };
    const auto apparent = [](double va) { return Unsigned(va * 5.0); };

    for (int p = 0; p < 3; ++p) {
        std::uint16_t* phase = r + 8 * p;
        phase[0] = volts(s.volts[p]);
        phase[1] = volts(s.lineVolts[p]);
        phase[2] = amps(s.amps[p]);
        phase[3] = 0;
        phase[4] = power(s.watts[p]);
        phase[5] = factor(s.powerFactor[p]);
        phase[6] = power(s.vars[p]);
        phase[7] = apparent(s.voltAmps[p]);
    }
    r[24] = amps(s.zeroSequenceAmps);
    r[25] = volts(s.meanVolts);
    r[26] = amps(s.meanAmps);
    r[27] = Unsigned(s.hertz / kHertzPerCount);
    r[28] = power(s.totalWatts);
    r[29] = factor(s.totalPowerFactor);
    r[30] = power(s.totalVars);
    r[31] = apparent(s.totalVoltAmps);
    r[32] = 0;
    for (int e = 0; e < 4; ++e) {
        r[33 + 2 * e] = static_cast<std::uint16_t>(energyWh[e] & 0xFFFFu);
        r[34 + 2 * e] = static_cast<std::uint16_t>(energyWh[e] >> 16);
    }
}
