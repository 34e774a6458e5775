// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// How pure code turns a source text of Texts.h into the text it puts together: the user
// interface passes its translation (TrText), everything else keeps the source text.
using TextLookup = std::string (*)(const char* source);

inline std::string SourceText(const char* source) {
    return source;
}
