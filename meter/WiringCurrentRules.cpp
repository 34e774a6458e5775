// SPDX-License-Identifier: GPL-3.0-or-later
// The current rules of the wiring check: CT ratio, current on the wrong phase, CT polarity.

#include <cmath>

#include "meter/WiringRules.h"

namespace meter::wiring {

namespace {

// Why phases cannot be judged when none (or too few) are left.
Advice Blocked(const Context& c) {
    return c.missingVolts != 0 || c.reversedVolts != 0 ? Advice::FixVoltageFirst
                                                       : Advice::CheckCurrentCircuit;
}

Subject BlockedSuspect(const Context& c) {
    if (c.missingVolts != 0 || c.reversedVolts != 0) {
        return c.voltageSuspect;
    }
    for (int p = 0; p < 3; ++p) {
        if (Has(c.missingAmps, p)) {
            return PhaseSubject(p);
        }
    }
    return Subject::Meter;
}

// The pair of two flagged phases, or the meter for all three.
Subject SubjectOfFlagged(std::uint8_t flagged) {
    if (Count(flagged) != 2) {
        return Subject::Meter;
    }
    int phases[2];
    int n = 0;
    for (int p = 0; p < 3; ++p) {
        if (Has(flagged, p)) {
            phases[n++] = p;
        }
    }
    return PairSubject(PairOf(phases[0], phases[1]));
}

}  // namespace

void CtRatio(Context& c) {
    if (c.lightLoad) {
        c.AddLightLoad(WiringCheck::CtRatio);
        return;
    }
    const double limit = c.settings.ctOverload * c.settings.ctRatedSecondaryAmps;
    if (c.view.ct <= 0.0) {
        c.Add({WiringCheck::CtRatio, Subject::Meter, Verdict::Unknown, Figure::SecondaryAmps, 0.0,
               std::nullopt, limit, Advice::CheckCtSetting, Subject::Meter});
        return;
    }
    int largest = -1;
    double secondary = 0.0;
    for (int p = 0; p < 3; ++p) {
        const double amps = c.view.phase[p].amps.v / c.view.ct;
        if (Has(c.shape.currents, p) && (largest < 0 || amps > secondary)) {
            largest = p;
            secondary = amps;
        }
    }
    const bool over = secondary > limit;
    c.Add({WiringCheck::CtRatio, PhaseSubject(largest), over ? Verdict::Fault : Verdict::Ok,
           Figure::SecondaryAmps, secondary, std::nullopt, limit,
           over ? Advice::CheckCtSetting : Advice::None,
           over ? PhaseSubject(largest) : Subject::Meter});
}

void WrongPhase(Context& c) {
    if (c.lightLoad) {
        c.AddLightLoad(WiringCheck::WrongPhase);
        return;
    }
    const double limit = c.settings.wrongPhasePowerFactor;
    const std::uint8_t judged = c.JudgedPhases();
    if (Count(judged) < 2) {
        c.Add({WiringCheck::WrongPhase, Subject::Meter, Verdict::Unknown, Figure::PowerFactor, 0.0,
               limit, std::nullopt, Blocked(c), BlockedSuspect(c)});
        return;
    }
    std::uint8_t lowFactor = 0;
    std::uint8_t negative = 0;
    int lowest = -1;
    for (int p = 0; p < 3; ++p) {
        if (!Has(judged, p)) {
            continue;
        }
        const double factor = std::abs(c.view.phase[p].factor.v);
        const auto bit = static_cast<std::uint8_t>(1u << p);
        if (factor < limit) {
            lowFactor |= bit;
        } else if (c.view.phase[p].watts.v < 0.0) {
            negative |= bit;
        }
        if (lowest < 0 || factor < std::abs(c.view.phase[lowest].factor.v)) {
            lowest = p;
        }
    }
    // Every phase negative at a normal |PF| is export (or every CT reversed): the polarity
    // rule's case, not a current on the wrong phase.
    const std::uint8_t flagged = negative == judged ? lowFactor : lowFactor | negative;
    const double measured = std::abs(c.view.phase[lowest].factor.v);
    if (Count(flagged) >= 2) {
        const Subject pair = SubjectOfFlagged(flagged);
        c.ctSwap = pair;
        c.Add({WiringCheck::WrongPhase, pair, Verdict::Fault, Figure::PowerFactor, measured, limit,
               std::nullopt, Advice::CtsSwapped, pair});
    } else if (Count(flagged) == 1 && flagged == lowFactor) {
        c.Add({WiringCheck::WrongPhase, PhaseSubject(lowest), Verdict::Attention,
               Figure::PowerFactor, measured, limit, std::nullopt, Advice::CurrentOnWrongPhase,
               PhaseSubject(lowest)});
    } else if (c.UnjudgedPhases() != 0) {
        // Nothing wrong on the phases judged says nothing of the one that was not.
        c.Add({WiringCheck::WrongPhase, Subject::Meter, Verdict::Unknown, Figure::PowerFactor,
               measured, limit, std::nullopt, Blocked(c), BlockedSuspect(c)});
    } else {
        c.Add({WiringCheck::WrongPhase, PhaseSubject(lowest), Verdict::Ok, Figure::PowerFactor,
               measured, limit, std::nullopt, Advice::None, Subject::Meter});
    }
}

void CtPolarity(Context& c) {
    if (c.lightLoad) {
        c.AddLightLoad(WiringCheck::CtPolarity);
        return;
    }
    const std::uint8_t judged = c.JudgedPhases();
    if (judged == 0) {
        c.Add({WiringCheck::CtPolarity, Subject::Meter, Verdict::Unknown, Figure::ActivePower, 0.0,
               0.0, std::nullopt, Blocked(c), BlockedSuspect(c)});
        return;
    }
    std::uint8_t negative = 0;
    int lowest = -1;
    double sum = 0.0;
    for (int p = 0; p < 3; ++p) {
        if (!Has(judged, p)) {
            continue;
        }
        const double watts = c.view.phase[p].watts.v;
        sum += watts;
        if (watts < 0.0) {
            negative |= static_cast<std::uint8_t>(1u << p);
        }
        if (lowest < 0 || watts < c.view.phase[lowest].watts.v) {
            lowest = p;
        }
    }
    const double lowestWatts = c.view.phase[lowest].watts.v;
    if (c.ctSwap) {
        c.Add({WiringCheck::CtPolarity, *c.ctSwap, Verdict::Unknown, Figure::ActivePower,
               lowestWatts, 0.0, std::nullopt, Advice::FixCtSwapFirst, *c.ctSwap});
    } else if (negative != 0 && negative != judged) {
        const Subject suspect = Count(negative) == 1 ? PhaseSubject(lowest) : Subject::Meter;
        c.Add({WiringCheck::CtPolarity, PhaseSubject(lowest), Verdict::Fault, Figure::ActivePower,
               lowestWatts, 0.0, std::nullopt, Advice::CtReversed, suspect});
    } else if (c.UnjudgedPhases() != 0) {
        // All positive, or all negative, without one phase: its CT could be either.
        c.Add({WiringCheck::CtPolarity, Subject::Meter, Verdict::Unknown, Figure::ActivePower,
               lowestWatts, 0.0, std::nullopt, Blocked(c), BlockedSuspect(c)});
    } else if (negative == judged) {
        c.Add({WiringCheck::CtPolarity, Subject::Meter, Verdict::Attention, Figure::ActivePower,
               sum, 0.0, std::nullopt, Advice::ExportOrAllCtsReversed, Subject::Meter});
    } else {
        c.Add({WiringCheck::CtPolarity, PhaseSubject(lowest), Verdict::Ok, Figure::ActivePower,
               lowestWatts, 0.0, std::nullopt, Advice::None, Subject::Meter});
    }
}

}  // namespace meter::wiring
