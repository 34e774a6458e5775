// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/JournalReader.h"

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

}  // namespace report
