// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "cli/options/CliOptions.h"

namespace cli {

// meterctl's help texts, made from the command and option tables (cli/CommandTable.h,
// cli/OptionTable.h).

// meterctl --help: every command, the options, the journal and the exit status.
std::string UsageText();

// meterctl help COMMAND, meterctl COMMAND --help.
std::string CommandHelpText(Command command);

// What a scan of 1..247 at one line setting takes when nobody answers, at each rate: the
// scan's own plan, for its help.
std::string ScanTimes();

}  // namespace cli
