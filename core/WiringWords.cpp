// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/WiringWords.h"

#include <algorithm>
#include <cmath>

#include "format/Number.h"

using meter::Advice;
using meter::Figure;
using meter::Subject;
using meter::Verdict;
using meter::WiringCheck;

const char* VerdictWords(Verdict verdict) {
    switch (verdict) {
        case Verdict::Ok:
            return "normal";
        case Verdict::Attention:
            return "attention";
        case Verdict::Fault:
            return "fault";
        case Verdict::Unknown:
            break;
    }
    return "cannot tell";
}

const char* CheckWords(WiringCheck check) {
    switch (check) {
        case WiringCheck::MissingPhase:
            return "missing phase";
        case WiringCheck::PtRatio:
            return "PT ratio";
        case WiringCheck::CtRatio:
            return "CT ratio";
        case WiringCheck::LinePhaseRatio:
            return "line/phase ratio";
        case WiringCheck::VoltageUnbalance:
            return "voltage unbalance";
        case WiringCheck::CtPolarity:
            return "CT polarity";
        case WiringCheck::WrongPhase:
            return "current on the wrong phase";
        case WiringCheck::ApparentPower:
            return "S = V x I";
        case WiringCheck::PowerTriangle:
            return "P^2 + Q^2 = S^2";
        case WiringCheck::Totals:
            return "totals = sum of phases";
        case WiringCheck::Frequency:
            return "frequency";
    }
    return "";
}

const char* SubjectWords(Subject subject) {
    switch (subject) {
        case Subject::Meter:
            return "meter";
        case Subject::A:
            return "A";
        case Subject::B:
            return "B";
        case Subject::C:
            return "C";
        case Subject::AB:
            return "AB";
        case Subject::BC:
            return "BC";
        case Subject::CA:
            return "CA";
    }
    return "";
}

const char* FigureWords(Figure figure) {
    switch (figure) {
        case Figure::VoltageShare:
            return "voltage share";
        case Figure::CurrentShare:
            return "current share";
        case Figure::PrimaryVolts:
            return "primary voltage";
        case Figure::SecondaryAmps:
            return "secondary current";
        case Figure::LinePhaseRatio:
            return "line/phase voltage";
        case Figure::NegativeSequence:
            return "negative sequence";
        case Figure::NemaUnbalance:
            return "largest deviation";
        case Figure::LoadWatts:
            return "load";
        case Figure::ActivePower:
            return "active power";
        case Figure::PowerFactor:
            return "|PF|";
        case Figure::Deviation:
            return "deviation";
        case Figure::Hertz:
            return "frequency";
    }
    return "";
}

namespace {

bool IsPhase(Subject s) {
    return s == Subject::A || s == Subject::B || s == Subject::C;
}

// "phase B", "A and B"; empty for the meter.
std::string Suspect(Subject s) {
    if (IsPhase(s)) {
        return std::string("phase ") + SubjectWords(s);
    }
    if (s == Subject::Meter) {
        return {};
    }
    const std::string pair = SubjectWords(s);
    return pair.substr(0, 1) + " and " + pair.substr(1, 1);
}

}  // namespace

std::string AdviceWords(Advice advice, Subject suspect) {
    const std::string at = Suspect(suspect);
    const bool named = !at.empty();
    switch (advice) {
        case Advice::None:
            return {};
        case Advice::NeedMoreLoad:
            return "too little load to judge: check again with more load flowing";
        case Advice::FixVoltageFirst:
            return named ? "fix the voltage fault on " + at + " first, then check again"
                         : "fix the voltage fault first, then check again";
        case Advice::FixCtSwapFirst:
            return named ? "explained by the swapped CTs of " + at + ": fix them first"
                         : "explained by the swapped CTs: fix them first";
        case Advice::CheckVoltageLead:
            return named ? "no voltage on " + at + ": check its voltage lead, fuse and terminal"
                         : "no voltage: check the voltage leads, fuses and terminals";
        case Advice::CheckCurrentCircuit:
            return named ? "no current on " + at +
                               ": check its CT circuit (open, or the shorting link still in)"
                         : "no current: check the CT circuits (open, or the shorting links "
                           "still in)";
        case Advice::CheckPtSetting:
            return "PT ratio wrong? compare the meter's PT setting with the PT's rating plate";
        case Advice::CheckCtSetting:
            return named ? "current of " + at +
                               " too high for the CT: check the meter's CT setting (ratio too "
                               "small, or a 1 A / 5 A mix-up)"
                         : "check the meter's CT setting (ratio too small, or a 1 A / 5 A "
                           "mix-up)";
        case Advice::VoltageLeadReversed:
            return named ? "voltage lead of " + at +
                               " reversed, or on the wrong terminal: check the voltage terminals"
                         : "a voltage lead reversed, or on the wrong terminal: check the voltage "
                           "terminals";
        case Advice::CheckVoltageLeads:
            return named ? "check the voltage leads of " + at : "check the voltage leads";
        case Advice::SupplyUnbalanced:
            return named ? "the supply is unbalanced, most at " + at +
                               ": check the supply, its leads and fuses"
                         : "the supply is unbalanced: check the supply, its leads and fuses";
        case Advice::CtReversed:
            return named ? "CT of " + at + " reversed (S1/S2 swapped)"
                         : "CTs of two phases reversed (S1/S2 swapped)";
        case Advice::ExportOrAllCtsReversed:
            return "power flowing out, or every CT reversed: check the direction of the CTs";
        case Advice::CtsSwapped:
            return named ? "CTs of " + at + " swapped (or on the wrong phases)"
                         : "CTs of all three phases on the wrong phases: check which CT goes "
                           "with which voltage";
        case Advice::CurrentOnWrongPhase:
            return named ? "CT of " + at + " on another phase, or a load of low power factor"
                         : "a CT on another phase, or a load of low power factor";
        case Advice::MeterOrDecoding:
            return "the values disagree: decoding, scaling or meter trouble";
    }
    return {};
}

namespace {

struct Unit {
    double scale;  // the figure times this
    int decimals;
    const char* suffix;  // with its space; empty for a bare number
};

// The unit a figure is shown in; volts turn to kV from 1000 V on, judged by `magnitude`.
Unit UnitOf(Figure figure, double magnitude) {
    switch (figure) {
        case Figure::VoltageShare:
        case Figure::CurrentShare:
            return {100.0, 1, " %"};
        case Figure::NegativeSequence:
        case Figure::NemaUnbalance:
        case Figure::Deviation:
            return {100.0, 2, " %"};
        case Figure::PrimaryVolts:
            return magnitude >= 1000.0 ? Unit{0.001, 2, " kV"} : Unit{1.0, 1, " V"};
        case Figure::SecondaryAmps:
            return {1.0, 3, " A"};
        case Figure::LinePhaseRatio:
        case Figure::PowerFactor:
            return {1.0, 3, ""};
        case Figure::LoadWatts:
            return {1.0, 0, " W"};
        case Figure::ActivePower:
            return {1.0, 1, " W"};
        case Figure::Hertz:
            return {1.0, 2, " Hz"};
    }
    return {1.0, 3, ""};
}

std::string Number(const Unit& unit, double value) {
    return format::Fixed(value * unit.scale, unit.decimals);
}

}  // namespace

std::string FigureText(Figure figure, double value) {
    const Unit unit = UnitOf(figure, std::abs(value));
    return Number(unit, value) + unit.suffix;
}

std::string LimitText(const meter::WiringFinding& f) {
    const double magnitude =
        std::max(f.low ? std::abs(*f.low) : 0.0, f.high ? std::abs(*f.high) : 0.0);
    const Unit unit = UnitOf(f.figure, magnitude);
    if (f.low && f.high) {
        return Number(unit, *f.low) + " .. " + Number(unit, *f.high) + unit.suffix;
    }
    if (f.low) {
        return ">= " + Number(unit, *f.low) + unit.suffix;
    }
    if (f.high) {
        return "<= " + Number(unit, *f.high) + unit.suffix;
    }
    return {};
}
