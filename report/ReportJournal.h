// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/JournalReader.h"
#include "res/TextLookup.h"

namespace report {

// The journal's lines from a time on, as the report lists them.
struct JournalSince {
    std::vector<JournalEntry> entries;  // in the file's order
    int error = 0;                      // errno of a journal that cannot be read; not ENOENT
    int unreadable = 0;                 // lines that are not journal lines
};

// The lines of the journal at `path` whose time is `sinceMs` or later; a line whose time does
// not read is left out, as `meterctl journal --since` leaves it out.
JournalSince ReadJournalSince(const std::string& path, std::int64_t sinceMs);

// Why the journal's lines are not all in the report, `cause` the error in the program's own
// words; empty when they are.
std::string JournalProblemText(const JournalSince& since, const std::string& path,
                               const std::string& cause, TextLookup lookup = SourceText);

// Whether two names of a port name the same one: the same text, or two paths to one device
// (a /dev/serial/by-id link and the device it points at).
bool SamePort(const std::string& a, const std::string& b);

// The lines of one meter's writes, in their order: the writes sent to `address` on `port`,
// and those that moved the meter there (an address change to it), each follow-up with its
// write.
std::vector<const JournalEntry*> MeterLines(const std::vector<JournalEntry>& entries,
                                            const std::string& port, int address);

}  // namespace report
