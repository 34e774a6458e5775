// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

class QTranslator;

// The program's English: the translation of res/metermonitor_en.ts, built into this library,
// read with a translator of its own. It needs no application object and no display, so
// meterctl and the report say what the window's English says.

// A source text (res/Texts.h or a row of this library's tables) in English; the source text
// itself when the translation has none. A TextLookup.
std::string EnglishText(const char* source);

// The window's English as meterctl writes it inside its lines: the first letter in lower case
// where the window starts a text with a capital, when the letter after it is in lower case or
// it is the article "A" ("No reply" -> "no reply", "A reply cut short" -> "a reply cut
// short"), and as it stands otherwise ("CT of phase B reversed", "S = V x I", "A").
std::string InLine(std::string text);

// Loads the same translation into `translator`, for the window to install; false when it
// cannot be read.
bool LoadEnglish(QTranslator& translator);
