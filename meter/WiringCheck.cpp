// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/WiringCheck.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <numbers>
#include <string>

#include "meter/WiringRules.h"

namespace meter {

namespace wiring {

namespace {

Value ValueOf(const Reading& reading, const std::string& key) {
    const Measurement* m = reading.Find(key);
    return m != nullptr ? Value{m->value, m->resolution} : Value{};
}

}  // namespace

View ViewOf(const Reading& reading) {
    View view;
    const char* phases[3] = {"a", "b", "c"};
    for (int p = 0; p < 3; ++p) {
        const std::string suffix = std::string("_") + phases[p];
        PhaseValues& values = view.phase[p];
        values.volts = ValueOf(reading, "voltage" + suffix);
        values.amps = ValueOf(reading, "current" + suffix);
        values.watts = ValueOf(reading, "active_power" + suffix);
        values.vars = ValueOf(reading, "reactive_power" + suffix);
        values.voltAmps = ValueOf(reading, "apparent_power" + suffix);
        values.factor = ValueOf(reading, "power_factor" + suffix);
    }
    view.line[0] = ValueOf(reading, "line_voltage_ab");
    view.line[1] = ValueOf(reading, "line_voltage_bc");
    view.line[2] = ValueOf(reading, "line_voltage_ca");
    view.totalWatts = ValueOf(reading, "active_power_total");
    view.totalVars = ValueOf(reading, "reactive_power_total");
    view.totalVoltAmps = ValueOf(reading, "apparent_power_total");
    view.hertz = ValueOf(reading, "frequency");
    view.ct = reading.settings.ct;
    return view;
}

Shape ShapeOf(const WiringMode& mode) {
    Shape s;
    switch (mode.system) {
        case WiringSystem::ThreePhaseFourWire:
            if (mode.balanced) {
                s = {0b001, 0b000, 0b001, true, true, 3.0};
            } else {
                s = {0b111, 0b111, 0b111, true, true, 1.0};
            }
            break;
        case WiringSystem::ThreePhaseThreeWire:
            // No neutral: no phase voltages and no phase powers, only the totals.
            s = {0b000, 0b111, static_cast<std::uint8_t>(mode.balanced ? 0b001 : 0b101),
                 true,  false, 1.0};
            break;
        case WiringSystem::SinglePhaseTwoWire:
            s = {0b001, 0b000, 0b001, false, true, 1.0};
            break;
        case WiringSystem::SinglePhaseThreeWire:
            s = {0b011, 0b001, 0b011, false, true, 1.0};
            break;
    }
    return s;
}

int Count(std::uint8_t bits) {
    return std::popcount(bits);
}

Subject PhaseSubject(int phase) {
    constexpr Subject kPhases[3] = {Subject::A, Subject::B, Subject::C};
    return kPhases[phase];
}

Subject PairSubject(int pair) {
    constexpr Subject kPairs[3] = {Subject::AB, Subject::BC, Subject::CA};
    return kPairs[pair];
}

int FirstOf(int pair) {
    return pair;
}

int SecondOf(int pair) {
    return (pair + 1) % 3;
}

int PairOf(int p, int q) {
    for (int pair = 0; pair < 3; ++pair) {
        if ((FirstOf(pair) == p && SecondOf(pair) == q) ||
            (FirstOf(pair) == q && SecondOf(pair) == p)) {
            return pair;
        }
    }
    return 0;
}

void Context::AddLightLoad(WiringCheck check) {
    Add({check, Subject::Meter, Verdict::Unknown, Figure::SecondaryAmps, largestSecondary,
         JudgedAmps(), std::nullopt, Advice::NeedMoreLoad, Subject::Meter});
}

double Context::Secondary(int p) const {
    // A CT of 0 would be the meter's fault; the CT-ratio rule says so.
    return view.phase[p].amps.v / (view.ct > 0.0 ? view.ct : 1.0);
}

double AngleOf(double watts, double vars) {
    if (watts == 0.0 && vars == 0.0) {
        return 0.0;
    }
    return std::atan2(vars, watts) * 180.0 / std::numbers::pi;
}

double AngleBetween(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

std::uint8_t Context::JudgedPhases() const {
    if (!shape.phasePowers) {
        return 0;
    }
    return static_cast<std::uint8_t>(shape.currents & shape.phaseVolts & ~missingVolts &
                                     ~missingAmps & ~reversedVolts);
}

std::uint8_t Context::UnjudgedPhases() const {
    if (!shape.phasePowers) {
        return 0;
    }
    return static_cast<std::uint8_t>(shape.currents & shape.phaseVolts & ~JudgedPhases());
}

}  // namespace wiring

namespace {

using namespace wiring;

// The load the summary shows: the phases' |P| summed, where the meter has phase powers of its
// own; otherwise |P| of the total.
double LoadOf(const Shape& shape, const View& view) {
    if (!shape.phasePowers || shape.totalsFactor != 1.0) {
        return std::abs(view.totalWatts.v);
    }
    double load = 0.0;
    for (int p = 0; p < 3; ++p) {
        if (Has(shape.currents, p)) {
            load += std::abs(view.phase[p].watts.v);
        }
    }
    return load;
}

constexpr WiringCheck kChecks[] = {
    WiringCheck::MissingPhase,   WiringCheck::PtRatio,          WiringCheck::CtRatio,
    WiringCheck::LinePhaseRatio, WiringCheck::VoltageUnbalance, WiringCheck::CtPolarity,
    WiringCheck::WrongPhase,     WiringCheck::ApparentPower,    WiringCheck::PowerTriangle,
    WiringCheck::Totals,         WiringCheck::Frequency,
};
static_assert(std::size(kChecks) == kWiringCheckCount, "a check left out of the report order");

bool Applies(WiringCheck check, const Shape& s) {
    switch (check) {
        case WiringCheck::MissingPhase:
            return Count(s.phaseVolts) >= 2 || (s.phaseVolts == 0 && s.lineVolts == 0b111) ||
                   Count(s.currents) >= 2;
        case WiringCheck::PtRatio:
        case WiringCheck::CtRatio:
        case WiringCheck::PowerTriangle:
        case WiringCheck::Frequency:
            return true;
        case WiringCheck::LinePhaseRatio:
            return s.phaseVolts == 0b111 && s.lineVolts == 0b111;
        case WiringCheck::VoltageUnbalance:
            return s.lineVolts == 0b111;
        case WiringCheck::CtPolarity:
            return true;
        case WiringCheck::ApparentPower:
        case WiringCheck::Totals:
            return s.phasePowers;
        case WiringCheck::WrongPhase:
            // Three CTs to compare, or the two of a three-wire meter.
            return s.phasePowers ? s.currents == 0b111 : s.currents == 0b101;
    }
    return false;
}

}  // namespace

WiringReport CheckWiring(const Reading& reading, const WiringSettings& settings) {
    WiringReport report;
    report.wiringCode = reading.settings.wiring;
    report.mode = WiringModeOfCode(reading.settings.wiring);
    if (!report.mode) {
        return report;
    }
    Context c(settings, ShapeOf(*report.mode), ViewOf(reading));
    c.loadWatts = LoadOf(c.shape, c.view);
    for (int p = 0; p < 3; ++p) {
        if (Has(c.shape.currents, p)) {
            c.largestSecondary = std::max(c.largestSecondary, c.Secondary(p));
        }
    }
    // Judged by the current the CTs carry, not by the power: phase powers can cancel.
    c.lightLoad = c.largestSecondary < c.JudgedAmps();
    report.loadWatts = c.loadWatts;
    report.largestSecondaryAmps = c.largestSecondary;
    report.ctRatedSecondaryAmps = settings.ctRatedSecondaryAmps;
    report.lightLoad = c.lightLoad;
    report.nominalVolts = settings.nominalVolts > 0.0 ? settings.nominalVolts : 0.0;

    // Voltages first: a missing or reversed voltage explains what the current rules see on
    // that phase, and which voltage the PT ratio can take. The swapped-CT rule goes before
    // the polarity rule it takes precedence over.
    MissingVoltage(c);
    MissingCurrent(c);
    if (Applies(WiringCheck::LinePhaseRatio, c.shape)) {
        LinePhaseRatio(c);
    }
    const bool threeWire = !c.shape.phasePowers && c.shape.threePhase;
    if (threeWire) {
        ThreeWireLeads(c);
    }
    PtRatio(c);
    CtRatio(c);
    if (Applies(WiringCheck::VoltageUnbalance, c.shape)) {
        VoltageUnbalance(c);
    }
    if (threeWire) {
        if (Applies(WiringCheck::WrongPhase, c.shape)) {
            ThreeWireWrongPhase(c);
        }
        ThreeWirePolarity(c);
    } else {
        AnalysePhases(c);
        if (Applies(WiringCheck::WrongPhase, c.shape)) {
            WrongPhase(c);
        }
        CtPolarity(c);
    }
    if (Applies(WiringCheck::ApparentPower, c.shape)) {
        ApparentPower(c);
    }
    PowerTriangle(c);
    if (Applies(WiringCheck::Totals, c.shape)) {
        Totals(c);
    }
    Frequency(c);

    std::stable_sort(c.findings.begin(), c.findings.end(),
                     [](const WiringFinding& a, const WiringFinding& b) {
                         return static_cast<int>(a.check) < static_cast<int>(b.check);
                     });
    report.findings = std::move(c.findings);
    return report;
}

std::vector<WiringCheck> ChecksOfMode(const WiringMode& mode) {
    const Shape shape = ShapeOf(mode);
    std::vector<WiringCheck> checks;
    for (const WiringCheck check : kChecks) {
        if (Applies(check, shape)) {
            checks.push_back(check);
        }
    }
    return checks;
}

std::vector<WiringCheck> AllWiringChecks() {
    return {std::begin(kChecks), std::end(kChecks)};
}

std::vector<WiringFinding> WiringReport::Of(WiringCheck check) const {
    std::vector<WiringFinding> out;
    for (const WiringFinding& f : findings) {
        if (f.check == check) {
            out.push_back(f);
        }
    }
    return out;
}

std::optional<Verdict> WiringReport::VerdictOf(WiringCheck check) const {
    std::optional<Verdict> worst;
    for (const WiringFinding& f : findings) {
        if (f.check == check && (!worst || Severity(f.verdict) > Severity(*worst))) {
            worst = f.verdict;
        }
    }
    return worst;
}

Verdict WiringReport::Worst() const {
    if (findings.empty()) {
        return Verdict::Unknown;
    }
    Verdict worst = Verdict::Ok;
    for (const WiringFinding& f : findings) {
        if (Severity(f.verdict) > Severity(worst)) {
            worst = f.verdict;
        }
    }
    return worst;
}

int Severity(Verdict verdict) {
    switch (verdict) {
        case Verdict::Ok:
            return 0;
        case Verdict::Unknown:
            return 1;
        case Verdict::Attention:
            return 2;
        case Verdict::Fault:
            return 3;
    }
    return 0;
}

}  // namespace meter
