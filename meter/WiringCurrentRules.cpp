// SPDX-License-Identifier: GPL-3.0-or-later
// The current rules of the wiring check: CT ratio, current on the wrong phase, CT polarity;
// by phase where the meter has phase powers, from the totals and B's current on a three-wire
// meter.

#include <cmath>
#include <numbers>

#include "meter/WiringRules.h"

namespace meter::wiring {

namespace {

// Why phases cannot be judged when none (or too few) are left.
Advice Blocked(const Context& c) {
    return c.missingVolts != 0 || c.reversedVolts != 0 || c.voltageLeadsWrong
               ? Advice::FixVoltageFirst
               : Advice::CheckCurrentCircuit;
}

Subject BlockedSuspect(const Context& c) {
    if (c.missingVolts != 0 || c.reversedVolts != 0 || c.voltageLeadsWrong) {
        return c.voltageSuspect;
    }
    for (int p = 0; p < 3; ++p) {
        if (Has(c.missingAmps, p)) {
            return PhaseSubject(p);
        }
    }
    return Subject::Meter;
}

// The phase of one bit, the pair of two, the meter for three.
Subject SubjectOf(std::uint8_t phases) {
    int found[3];
    int n = 0;
    for (int p = 0; p < 3; ++p) {
        if (Has(phases, p)) {
            found[n++] = p;
        }
    }
    if (n == 1) {
        return PhaseSubject(found[0]);
    }
    if (n == 2) {
        return PairSubject(PairOf(found[0], found[1]));
    }
    return Subject::Meter;
}

// Half a turn.
double Turned(double angle) {
    return angle > 0.0 ? angle - 180.0 : angle + 180.0;
}

bool NegativeAt(double angle) {
    return std::abs(angle) > 90.0;
}

double FactorOf(const Context& c, int p) {
    return std::abs(c.view.phase[p].factor.v);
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
        const double amps = c.Secondary(p);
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

// Each phase's angle from its P and Q. Every phase negative is export (or every CT reversed,
// or all rotated): all are turned round first. A negative phase that, turned round, agrees
// with every healthy phase (positive, and not leading at a low |PF|) has its CT reversed, and
// is turned round too. What is left negative, or leads at a low |PF|, is suspect: two suspect
// phases are swapped CTs (a swap turns two phases by 120 degrees, one of them negative, the
// other negative or leading at a low |PF|, for any lagging load of |PF| 0.45 or more). The
// same low PF on every phase is the load's: lagging a low-PF load, leading a capacitive one,
// or all three CTs one phase on.
void AnalysePhases(Context& c) {
    PhasePattern& pattern = c.pattern;
    pattern.made = true;
    pattern.judged = c.JudgedPhases();
    if (c.lightLoad || pattern.judged == 0) {
        return;
    }
    const double low = c.settings.lowPowerFactor;
    const double same = c.settings.sameAngleDegrees;
    double angle[3] = {};
    pattern.exporting = true;
    for (int p = 0; p < 3; ++p) {
        if (Has(pattern.judged, p)) {
            angle[p] = AngleOf(c.view.phase[p].watts.v, c.view.phase[p].vars.v);
            pattern.exporting = pattern.exporting && NegativeAt(angle[p]);
        }
    }
    const auto healthy = [&](int p) {
        return !NegativeAt(angle[p]) && !(angle[p] < 0.0 && FactorOf(c, p) < low);
    };
    std::uint8_t healthyPhases = 0;
    for (int p = 0; p < 3; ++p) {
        if (Has(pattern.judged, p)) {
            if (pattern.exporting) {
                angle[p] = Turned(angle[p]);
            }
            if (healthy(p)) {
                healthyPhases |= static_cast<std::uint8_t>(1u << p);
            }
        }
    }
    for (int p = 0; p < 3; ++p) {
        if (!Has(pattern.judged, p) || !NegativeAt(angle[p]) || healthyPhases == 0) {
            continue;
        }
        bool agrees = true;
        for (int h = 0; h < 3; ++h) {
            if (Has(healthyPhases, h)) {
                agrees = agrees && AngleBetween(Turned(angle[p]), angle[h]) <= same;
            }
        }
        if (agrees) {
            pattern.reversed |= static_cast<std::uint8_t>(1u << p);
            angle[p] = Turned(angle[p]);
        }
    }
    pattern.uniform = true;
    for (int p = 0; p < 3; ++p) {
        if (!Has(pattern.judged, p)) {
            continue;
        }
        const auto bit = static_cast<std::uint8_t>(1u << p);
        if (NegativeAt(angle[p])) {
            pattern.negative |= bit;
        } else if (FactorOf(c, p) < low) {
            (angle[p] < 0.0 ? pattern.leadingLow : pattern.laggingLow) |= bit;
        }
        for (int q = p + 1; q < 3; ++q) {
            if (Has(pattern.judged, q) && AngleBetween(angle[p], angle[q]) > same) {
                pattern.uniform = false;
            }
        }
        if (pattern.lowest < 0 || FactorOf(c, p) < FactorOf(c, pattern.lowest)) {
            pattern.lowest = p;
        }
    }
}

void WrongPhase(Context& c) {
    if (c.lightLoad) {
        c.AddLightLoad(WiringCheck::WrongPhase);
        return;
    }
    const double limit = c.settings.lowPowerFactor;
    const PhasePattern& pattern = c.pattern;
    if (Count(pattern.judged) < 2) {
        c.Add({WiringCheck::WrongPhase, Subject::Meter, Verdict::Unknown, Figure::PowerFactor, 0.0,
               limit, std::nullopt, Blocked(c), BlockedSuspect(c)});
        return;
    }
    const std::uint8_t suspect = pattern.negative | pattern.leadingLow;
    const double measured = FactorOf(c, pattern.lowest);
    const Subject lowest = PhaseSubject(pattern.lowest);
    const auto add = [&](Subject subject, Verdict verdict, Advice advice, Subject named) {
        c.Add({WiringCheck::WrongPhase, subject, verdict, Figure::PowerFactor, measured, limit,
               std::nullopt, advice, named});
    };
    if (Count(suspect) >= 2 && suspect == pattern.judged && pattern.uniform) {
        add(Subject::Meter, Verdict::Attention, Advice::CapacitiveOrCtsRotated, Subject::Meter);
    } else if (Count(suspect) >= 2) {
        const Subject swapped = SubjectOf(suspect);
        c.ctSwap = swapped;
        add(swapped, Verdict::Fault, Advice::CtsSwapped, swapped);
    } else if (pattern.leadingLow != 0) {
        add(lowest, Verdict::Attention, Advice::CurrentOnWrongPhase, SubjectOf(pattern.leadingLow));
    } else if (c.UnjudgedPhases() != 0) {
        // Nothing wrong on the phases judged says nothing of the one that was not.
        c.Add({WiringCheck::WrongPhase, Subject::Meter, Verdict::Unknown, Figure::PowerFactor,
               measured, limit, std::nullopt, Blocked(c), BlockedSuspect(c)});
    } else if (pattern.laggingLow == pattern.judged) {
        add(Subject::Meter, Verdict::Attention, Advice::LowPowerFactorLoad, Subject::Meter);
    } else if (pattern.laggingLow != 0) {
        add(lowest, Verdict::Attention, Advice::CurrentOnWrongPhase, SubjectOf(pattern.laggingLow));
    } else {
        add(lowest, Verdict::Ok, Advice::None, Subject::Meter);
    }
}

void CtPolarity(Context& c) {
    if (c.lightLoad) {
        c.AddLightLoad(WiringCheck::CtPolarity);
        return;
    }
    const PhasePattern& pattern = c.pattern;
    if (pattern.judged == 0) {
        c.Add({WiringCheck::CtPolarity, Subject::Meter, Verdict::Unknown, Figure::ActivePower, 0.0,
               0.0, std::nullopt, Blocked(c), BlockedSuspect(c)});
        return;
    }
    int lowest = -1;
    double sum = 0.0;
    for (int p = 0; p < 3; ++p) {
        if (!Has(pattern.judged, p)) {
            continue;
        }
        const double watts = c.view.phase[p].watts.v;
        sum += watts;
        if (lowest < 0 || watts < c.view.phase[lowest].watts.v) {
            lowest = p;
        }
    }
    const double lowestWatts = c.view.phase[lowest].watts.v;
    const std::uint8_t reversed = pattern.reversed | pattern.negative;
    if (c.ctSwap) {
        c.Add({WiringCheck::CtPolarity, *c.ctSwap, Verdict::Unknown, Figure::ActivePower,
               lowestWatts, 0.0, std::nullopt, Advice::FixCtSwapFirst, *c.ctSwap});
    } else if (reversed != 0) {
        c.Add({WiringCheck::CtPolarity, SubjectOf(reversed), Verdict::Fault, Figure::ActivePower,
               lowestWatts, 0.0, std::nullopt, Advice::CtReversed, SubjectOf(reversed)});
    } else if (c.UnjudgedPhases() != 0) {
        // All positive, or all negative, without one phase: its CT could be either.
        c.Add({WiringCheck::CtPolarity, Subject::Meter, Verdict::Unknown, Figure::ActivePower,
               lowestWatts, 0.0, std::nullopt, Blocked(c), BlockedSuspect(c)});
    } else if (pattern.exporting) {
        c.Add({WiringCheck::CtPolarity, Subject::Meter, Verdict::Attention, Figure::ActivePower,
               sum, 0.0, std::nullopt, Advice::ExportOrAllCtsReversed, Subject::Meter});
    } else {
        c.Add({WiringCheck::CtPolarity, PhaseSubject(lowest), Verdict::Ok, Figure::ActivePower,
               lowestWatts, 0.0, std::nullopt, Advice::None, Subject::Meter});
    }
}

namespace {

// A three-wire meter's two elements, A and C against B. From the sizes alone: with the
// currents 120 degrees apart, as a three-wire load draws them, S is U sqrt(a^2 + c^2 + ac)
// and B's current sqrt(a^2 + c^2 - ac). A reversed CT puts them 60 degrees apart: S falls to
// what B's current was and B's current rises to what S was (1 and sqrt(3) x I, balanced);
// swapped CTs leave B's current and turn the elements against each other, so S nearly
// cancels.
struct ThreeWireFigures {
    double apparentShare = 0.0;
    double currentBRatio = 0.0;
};

ThreeWireFigures FiguresOf(const Context& c) {
    const double a = c.view.phase[0].amps.v;
    const double b = c.view.phase[1].amps.v;
    const double cc = c.view.phase[2].amps.v;
    const double volts = (c.view.line[0].v + c.view.line[1].v) / 2.0;
    const double apparent = volts * std::sqrt(a * a + cc * cc + a * cc);
    const double currentB = std::sqrt(a * a + cc * cc - a * cc);
    // S from P and Q: a meter that adds its elements' U x I would never show the cancelling.
    const double total = std::hypot(c.view.totalWatts.v, c.view.totalVars.v);
    return {apparent > 0.0 ? total / apparent : 0.0, currentB > 0.0 ? b / currentB : 0.0};
}

// Whether the three-wire rules can judge: current, no missing or reversed lead, both CTs
// carrying current. Adds the finding of why not.
bool ThreeWireJudged(Context& c, WiringCheck check, Figure figure) {
    if (c.lightLoad) {
        c.AddLightLoad(check);
        return false;
    }
    if (c.voltageLeadsWrong || c.missingAmps != 0) {
        c.Add({check, Subject::Meter, Verdict::Unknown, figure, 0.0, std::nullopt, std::nullopt,
               Blocked(c), BlockedSuspect(c)});
        return false;
    }
    return true;
}

}  // namespace

void ThreeWireWrongPhase(Context& c) {
    if (!ThreeWireJudged(c, WiringCheck::WrongPhase, Figure::ApparentShare)) {
        return;
    }
    const ThreeWireFigures figures = FiguresOf(c);
    const double low = c.settings.threeWireApparentShare;
    const bool swapped =
        figures.apparentShare < low && figures.currentBRatio <= c.settings.threeWireCurrentBRatio;
    if (swapped) {
        c.ctSwap = Subject::CA;
    }
    c.Add({WiringCheck::WrongPhase, Subject::Meter, swapped ? Verdict::Fault : Verdict::Ok,
           Figure::ApparentShare, figures.apparentShare, low, std::nullopt,
           swapped ? Advice::CtsSwapped : Advice::None, swapped ? Subject::CA : Subject::Meter});
}

void ThreeWirePolarity(Context& c) {
    const bool twoCts = c.shape.currents == 0b101;
    const Figure figure = twoCts ? Figure::CurrentBRatio : Figure::ActivePower;
    if (!ThreeWireJudged(c, WiringCheck::CtPolarity, figure)) {
        return;
    }
    const double watts = c.view.totalWatts.v;
    if (c.ctSwap) {
        c.Add({WiringCheck::CtPolarity, *c.ctSwap, Verdict::Unknown, Figure::ActivePower, watts,
               0.0, std::nullopt, Advice::FixCtSwapFirst, *c.ctSwap});
        return;
    }
    if (twoCts) {
        const double ratio = FiguresOf(c).currentBRatio;
        const double high = c.settings.threeWireCurrentBRatio;
        if (ratio > high) {
            // A's reversed turns its element round and the total Q negative, C's positive.
            const Subject suspect = c.view.totalVars.v < 0.0 ? Subject::A : Subject::C;
            c.Add({WiringCheck::CtPolarity, suspect, Verdict::Fault, Figure::CurrentBRatio, ratio,
                   std::nullopt, high, Advice::CtReversed, suspect});
            return;
        }
        if (watts >= 0.0) {
            c.Add({WiringCheck::CtPolarity, Subject::Meter, Verdict::Ok, Figure::CurrentBRatio,
                   ratio, std::nullopt, high, Advice::None, Subject::Meter});
            return;
        }
    }
    const bool exporting = watts < 0.0;
    c.Add({WiringCheck::CtPolarity, Subject::Meter, exporting ? Verdict::Attention : Verdict::Ok,
           Figure::ActivePower, watts, 0.0, std::nullopt,
           exporting ? Advice::ExportOrAllCtsReversed : Advice::None, Subject::Meter});
}

}  // namespace meter::wiring
