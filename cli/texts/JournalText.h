// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "cli/sinks/OutputRows.h"
#include "core/JournalReader.h"

namespace cli {

// The journal's lines as `journal` prints them and the report lists them: time, program,
// port, line, address, what was asked, the answer, the settings that changed, the id.
Rows JournalTable(const std::vector<const JournalEntry*>& entries);

}  // namespace cli
