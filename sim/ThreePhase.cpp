// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/ThreePhase.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kPhaseAngle[3] = {0.0, -kTwoPi / 3.0, kTwoPi / 3.0};
constexpr double kVoltOffset[3] = {0.8, -0.6, 0.3};
constexpr double kBaseAmps[3] = {4.20, 3.60, 4.85};
constexpr double kBasePowerFactor[3] = {0.92, 0.87, 0.95};
// The frequency register counts in steps of this many hertz.
constexpr double kHertzPerCount = 0.00106813;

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

}  // namespace

ThreePhaseState ThreePhaseAt(double seconds) {
    ThreePhaseState s;
    std::complex<double> voltPhasor[3];
    std::complex<double> currentSum;
    for (int p = 0; p < 3; ++p) {
        s.volts[p] = 230.0 + kVoltOffset[p] + 1.2 * Wander(seconds, 37.0, 2.1 * p);
        s.amps[p] = kBaseAmps[p] * (1.0 + 0.08 * Wander(seconds, 23.0, 1.3 * p));
        const double angle =
            std::acos(kBasePowerFactor[p]) + 0.03 * Wander(seconds, 53.0, static_cast<double>(p));
        s.powerFactor[p] = std::cos(angle);
        s.voltAmps[p] = s.volts[p] * s.amps[p];
        s.watts[p] = s.voltAmps[p] * s.powerFactor[p];
        s.vars[p] = s.voltAmps[p] * std::sin(angle);
        voltPhasor[p] = std::polar(s.volts[p], kPhaseAngle[p]);
        currentSum += std::polar(s.amps[p], kPhaseAngle[p] - angle);
    }
    s.lineVolts[0] = std::abs(voltPhasor[2] - voltPhasor[0]);
    s.lineVolts[1] = std::abs(voltPhasor[0] - voltPhasor[1]);
    s.lineVolts[2] = std::abs(voltPhasor[1] - voltPhasor[2]);
    s.zeroSequenceAmps = std::abs(currentSum) / 3.0;
    s.meanVolts = (s.volts[0] + s.volts[1] + s.volts[2]) / 3.0;
    s.meanAmps = (s.amps[0] + s.amps[1] + s.amps[2]) / 3.0;
    s.hertz = 50.0 + 0.02 * Wander(seconds, 61.0, 0.0);
    for (int p = 0; p < 3; ++p) {
        s.totalWatts += s.watts[p];
        s.totalVars += s.vars[p];
        s.totalVoltAmps += s.voltAmps[p];
    }
    s.totalPowerFactor = s.totalVoltAmps > 0.0 ? s.totalWatts / s.totalVoltAmps : 1.0;
    return s;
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
