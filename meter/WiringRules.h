// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "meter/WiringCheck.h"

// The rules of the wiring check on a reading taken apart by phase: meter/ only, for
// WiringCheck.cpp and its rule files.

namespace meter::wiring {

// A value with one step of its register.
struct Value {
    double v = 0.0;
    double res = 0.0;
};

struct PhaseValues {
    Value volts, amps, watts, vars, voltAmps, factor;
};

// Pairs are indexed AB 0, BC 1, CA 2; phases A 0, B 1, C 2.
struct View {
    PhaseValues phase[3];
    Value line[3];
    Value totalWatts, totalVars, totalVoltAmps;
    Value hertz;
    double ct = 0.0;
};

View ViewOf(const Reading& reading);

// What a wiring mode measures. Bits: phase p is 1 << p, pair n is 1 << n.
struct Shape {
    std::uint8_t phaseVolts = 0;
    std::uint8_t lineVolts = 0;
    std::uint8_t currents = 0;
    bool threePhase = false;
    bool phasePowers = false;   // P, Q, S and PF per measured phase
    double totalsFactor = 1.0;  // totals = this x the sum of the phases
};

Shape ShapeOf(const WiringMode& mode);

constexpr bool Has(std::uint8_t bits, int n) {
    return (bits >> n & 1u) != 0;
}
int Count(std::uint8_t bits);
Subject PhaseSubject(int phase);
Subject PairSubject(int pair);
// The two phases of a pair.
int FirstOf(int pair);
int SecondOf(int pair);
// The pair of two phases.
int PairOf(int p, int q);

// What the rules found so far, for the rules that come after them.
struct Context {
    Context(const WiringSettings& s, const Shape& sh, const View& v)
        : settings(s), shape(sh), view(v) {}

    const WiringSettings& settings;
    Shape shape;
    View view;
    double loadWatts = 0.0;
    bool lightLoad = false;
    std::uint8_t missingVolts = 0;   // phases found without voltage
    std::uint8_t missingLines = 0;   // line voltages found missing (three-wire)
    std::uint8_t missingAmps = 0;    // phases found without current
    std::uint8_t reversedVolts = 0;  // phases whose lead the line/phase ratio found reversed
    bool voltageLeadsWrong = false;  // a missing voltage or a line/phase ratio out of range
    Subject voltageSuspect = Subject::Meter;
    std::optional<Subject> ctSwap;  // the wrong-phase rule found swapped CTs
    std::vector<WiringFinding> findings;

    void Add(const WiringFinding& finding) { findings.push_back(finding); }
    // A finding of a current check below the minimum load.
    void AddLightLoad(WiringCheck check);
    // Phases with power, voltage and current, their lead not found reversed; and those of
    // the mode's power phases that are not.
    std::uint8_t JudgedPhases() const;
    std::uint8_t UnjudgedPhases() const;
};

// In the order they must run: each may use what the ones before it found.
void MissingVoltage(Context& c);
void MissingCurrent(Context& c);
void PtRatio(Context& c);
void CtRatio(Context& c);
void LinePhaseRatio(Context& c);
void VoltageUnbalance(Context& c);
void WrongPhase(Context& c);
void CtPolarity(Context& c);
void ApparentPower(Context& c);
void PowerTriangle(Context& c);
void Totals(Context& c);
void Frequency(Context& c);

}  // namespace meter::wiring
