// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "link/FrameSummary.h"
#include "res/TextLookup.h"

// What a frame says, one row per FrameKind: its words, a format that takes the address first,
// then the numbers of the kind (the first register or the register as 0x%04X, the count or the
// value; an exception's code, its name and the function). The English is the translation.

// "地址 1：读寄存器 0x0300 起 19 个" / "address 1: read 0x0300, 19 registers", in the language
// of `lookup`; empty for None.
std::string FrameSummaryText(const FrameSummary& summary, TextLookup lookup = SourceText);
// meterctl's words: the window's English.
std::string FrameSummaryWords(const FrameSummary& summary);
