// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "meter/WiringCheck.h"
#include "res/TextLookup.h"

// The words of the wiring check: one table for each of its kinds (verdicts, checks, subjects,
// figures, advice), a row per kind with its stable key for files and the command line's JSON
// and its Chinese; the English is the translation (words/English.h). The measured figures and
// limits are numbers with their units, the same in every language.

// Stable English names ("ct_polarity", "fault", ...), as Measurement::key is for the
// quantities; not the texts the user reads.
const char* KeyOf(meter::Verdict verdict);
const char* KeyOf(meter::WiringCheck check);
const char* KeyOf(meter::Subject subject);
const char* KeyOf(meter::Figure figure);
const char* KeyOf(meter::Advice advice);

// The texts in the language of `lookup`: "正常" / "Normal", "CT极性" / "CT polarity", the
// subject ("A", "AB", "仪表"), what a figure is ("|功率因数|" / "|PF|").
std::string VerdictText(meter::Verdict verdict, TextLookup lookup = SourceText);
std::string CheckText(meter::WiringCheck check, TextLookup lookup = SourceText);
std::string SubjectText(meter::Subject subject, TextLookup lookup = SourceText);
std::string FigureText(meter::Figure figure, TextLookup lookup = SourceText);
// What to look at, one line naming the terminal or setting; the suspect phase or pair where
// the advice has one ("B相CT接反（S1/S2对调）"); empty for Advice::None.
std::string AdviceText(meter::Advice advice, meter::Subject suspect,
                       TextLookup lookup = SourceText);
// A finding's advice: as above, and the PT advice with the factor that would fit ("PT × 10
// 得 10 kV").
std::string AdviceText(const meter::WiringFinding& finding, TextLookup lookup = SourceText);

// meterctl's words, the window's English in its lines (InLine): "normal", "CT polarity",
// "meter", "voltage share", "CT of phase B reversed (S1/S2 swapped)".
std::string VerdictWords(meter::Verdict verdict);
std::string CheckWords(meter::WiringCheck check);
std::string SubjectWords(meter::Subject subject);
std::string FigureWords(meter::Figure figure);
std::string AdviceWords(meter::Advice advice, meter::Subject suspect);
std::string AdviceWords(const meter::WiringFinding& finding);

// A factor as the PT advice names it: "10", "0.1", "1.732".
std::string FactorText(double factor);
// A line voltage as a standard names it: "10 kV", "0.38 kV".
std::string KilovoltText(double volts);
// The measured figure with its unit: "4.1 %", "231.2 V", "1.732", "0.98 A".
std::string MeasuredText(meter::Figure figure, double value);
// The finding's limits in the figure's unit: ">= 20.0 %", "<= 6.00 A", "207.0 .. 253.0 V";
// empty when it has none.
std::string LimitText(const meter::WiringFinding& finding);

// The wiring mode's name as dialog 131 gives it; the code itself for one it does not know.
std::string WiringModeText(std::uint8_t code, TextLookup lookup = SourceText);
// The wiring window's line above its table: the mode, how many readings, the load, what the
// PT was judged against; or that the mode is unknown.
std::string WiringSummaryText(const meter::WiringReport& report, int readings,
                              TextLookup lookup = SourceText);
// What the PT ratio was judged against and the CT's rated secondary: "PT对照标准电压（GB/T 156、
// IEC 60038），CT额定二次 5 A", "PT对照标称电压 10.00 kV，CT额定二次 1 A".
std::string WiringBasisText(const meter::WiringReport& report, TextLookup lookup = SourceText);
// The window's table: the column names, and a finding's row in their order (check, subject,
// verdict, figure, measured, limit, advice).
std::array<std::string, 7> WiringColumnTexts(TextLookup lookup = SourceText);
std::array<std::string, 7> WiringRowTexts(const meter::WiringFinding& finding,
                                          TextLookup lookup = SourceText);
