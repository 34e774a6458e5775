// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "meter/WiringCheck.h"
#include "res/TextLookup.h"

// The window's texts for the wiring check's kinds, made from the source texts through
// `lookup`: the window passes its translation, whose English says what core's WiringWords
// says. The figures and limits are core's FigureText and LimitText, the same in every language.

std::string VerdictText(meter::Verdict verdict, TextLookup lookup = SourceText);
std::string CheckText(meter::WiringCheck check, TextLookup lookup = SourceText);
std::string SubjectText(meter::Subject subject, TextLookup lookup = SourceText);
std::string FigureWordsText(meter::Figure figure, TextLookup lookup = SourceText);
// One line naming what to look at, the suspect in it; empty for Advice::None.
std::string AdviceText(meter::Advice advice, meter::Subject suspect,
                       TextLookup lookup = SourceText);
// The wiring mode's name as dialog 131 gives it; the code itself for one it does not know.
std::string WiringModeText(std::uint8_t code, TextLookup lookup = SourceText);

// The wiring window's line above its table: the mode, how many readings, the load; or that
// the mode is unknown.
std::string WiringSummaryText(const meter::WiringReport& report, int readings,
                              TextLookup lookup = SourceText);
// The window's table: the column names, and a finding's row in their order (check, subject,
// verdict, figure, measured, limit, advice).
std::array<std::string, 7> WiringColumnTexts(TextLookup lookup = SourceText);
std::array<std::string, 7> WiringRowTexts(const meter::WiringFinding& finding,
                                          TextLookup lookup = SourceText);
