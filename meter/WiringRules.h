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

// How the judged phases' currents stand against their voltages (four-wire and 1p3w), for the
// wrong-phase and polarity rules. Bits are phases.
struct PhasePattern {
    bool made = false;
    std::uint8_t judged = 0;
    bool exporting = false;       // every phase negative: all turned round before the rest
    std::uint8_t reversed = 0;    // negative, and turned round agrees with the healthy phases
    std::uint8_t negative = 0;    // negative, not explained by a reversed CT
    std::uint8_t leadingLow = 0;  // leading at a low |PF|
    std::uint8_t laggingLow = 0;  // lagging at a low |PF|
    bool uniform = false;         // once turned round, every phase agrees with every other
    int lowest = -1;              // the phase of the lowest |PF|
};

// What the rules found so far, for the rules that come after them.
struct Context {
    Context(const WiringSettings& s, const Shape& sh, const View& v)
        : settings(s), shape(sh), view(v) {}

    const WiringSettings& settings;
    Shape shape;
    View view;
    double loadWatts = 0.0;
    double largestSecondary = 0.0;  // A, of the CTs the mode measures
    bool lightLoad = false;
    std::uint8_t missingVolts = 0;   // phases found without voltage
    std::uint8_t missingLines = 0;   // line voltages found missing (three-wire)
    std::uint8_t missingAmps = 0;    // phases found without current
    std::uint8_t reversedVolts = 0;  // phases whose lead the line/phase ratio found reversed
    std::uint8_t reversedLines = 0;  // three-wire: the line voltage of a reversed lead
    bool voltageLeadsWrong = false;  // a missing voltage or a line/phase ratio out of range
    Subject voltageSuspect = Subject::Meter;
    std::optional<Subject> ctSwap;  // the wrong-phase rule found swapped CTs
    PhasePattern pattern;
    std::vector<WiringFinding> findings;

    void Add(const WiringFinding& finding) { findings.push_back(finding); }
    // A finding of a current check with too little current to judge.
    void AddLightLoad(WiringCheck check);
    // Phase p's secondary current, value / CT.
    double Secondary(int p) const;
    // What the current checks are judged from, and below what a phase has no current, A.
    double JudgedAmps() const {
        return settings.judgedCurrentShare * settings.ctRatedSecondaryAmps;
    }
    double NoCurrentAmps() const { return settings.noCurrentShare * settings.ctRatedSecondaryAmps; }
    // Phases with power, voltage and current, their lead not found reversed; and those of
    // the mode's power phases that are not.
    std::uint8_t JudgedPhases() const;
    std::uint8_t UnjudgedPhases() const;
};

// The angle of the current behind the voltage from P and Q, degrees in (-180, 180].
double AngleOf(double watts, double vars);
// The angle between two, degrees in [0, 180].
double AngleBetween(double a, double b);

// In the order they must run: each may use what the ones before it found.
void MissingVoltage(Context& c);
void MissingCurrent(Context& c);
void LinePhaseRatio(Context& c);
void ThreeWireLeads(Context& c);
void PtRatio(Context& c);
void CtRatio(Context& c);
void VoltageUnbalance(Context& c);
void AnalysePhases(Context& c);
void WrongPhase(Context& c);
void CtPolarity(Context& c);
void ThreeWireWrongPhase(Context& c);
void ThreeWirePolarity(Context& c);
void ApparentPower(Context& c);
void PowerTriangle(Context& c);
void Totals(Context& c);
void Frequency(Context& c);

}  // namespace meter::wiring
