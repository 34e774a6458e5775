// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "meter/WiringCheck.h"

// The English words of the wiring check. meterctl prints them; the window's English
// translation says the same, starting with a capital where a text starts (a test holds the
// translation to this table). The figures and limits are numbers with their units, the same
// in every language, and both programs print them from here.

// "normal", "attention", "fault", "cannot tell".
const char* VerdictWords(meter::Verdict verdict);
// "CT polarity", "missing phase", ...
const char* CheckWords(meter::WiringCheck check);
// What a figure was measured on: "meter", "A", ..., "AB", ...
const char* SubjectWords(meter::Subject subject);
// What a figure is: "voltage share", "|PF|", ...
const char* FigureWords(meter::Figure figure);
// What to look at, one line naming the terminal or setting; the suspect phase or pair where
// the advice has one ("CT of phase B reversed (S1/S2 swapped)"); empty for Advice::None.
std::string AdviceWords(meter::Advice advice, meter::Subject suspect);

// The measured figure with its unit: "4.1 %", "231.2 V", "1.732", "0.98 A".
std::string FigureText(meter::Figure figure, double value);
// The finding's limits in the figure's unit: ">= 20.0 %", "<= 6.00 A", "207.0 .. 253.0 V";
// empty when it has none.
std::string LimitText(const meter::WiringFinding& finding);
