// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

#include "link/FrameSummary.h"

// The words of a frame summary; each language gives its own. Every format takes the address
// first, then the numbers in the order of its comment.
enum class FrameWords {
    ReadRequest,       // first register (%04X), count
    WriteOneRequest,   // register (%04X), value
    WriteManyRequest,  // first register (%04X), count
    ReadReply,         // count
    WriteOneReply,     // register (%04X), value
    WriteManyReply,    // first register (%04X), count
    ExceptionReply,    // code, its name (%s), function
    OtherFunction,     // function
    ExceptionName,     // the name of the exception code given as the number
};

// One language's words; ExceptionName is given the code.
using FrameWordsLookup = std::function<std::string(FrameWords word, int number)>;

// "address 1: read 0x0300, 19 registers", in the language of `words`; empty for None.
std::string FrameSummaryText(const FrameSummary& summary, const FrameWordsLookup& words);

// The English words, the ones meterctl prints.
std::string EnglishFrameWords(FrameWords word, int number);
