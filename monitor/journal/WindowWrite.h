// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "core/Journal.h"
#include "core/LineOutcome.h"
#include "words/JournalWords.h"

// What the window asked of the meter with one write, in the journal's words: the kind
// ("pt", "parity", "clear-energy", ...), the value, and its place in a fixed sequence.
struct AskedWrite {
    std::string kind;
    JournalValue value;
    int step = 0;
    int steps = 0;
};

// The journal line of one write of the window: what was asked, the request as sent and
// whether the meter confirmed it, as far as the exchange tells. A write the exchange
// searched a reply for is confirmed by the reply found; one whose bytes were only counted,
// when they begin with the echo a single-register write is confirmed by. The address is the
// request's; the time, the port and line and the settings before are the caller's.
JournalWrite WindowWriteLine(const AskedWrite& asked, const ExchangeRequest& request,
                             const ExchangeReport& report);
