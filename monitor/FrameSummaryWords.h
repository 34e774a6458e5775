// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "link/FrameSummary.h"
#include "res/TextLookup.h"

// The summary of a frame in the window's words (res/Texts.h) through `lookup`; its English
// is core's EnglishFrameWords.
std::string FrameSummaryWords(const FrameSummary& summary, TextLookup lookup = SourceText);
