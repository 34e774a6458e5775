// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "cli/CliOptions.h"

namespace cli {

// meterctl's help texts. Each command's form is written once: the overview lists them all,
// and a command's own help shows its form with the details and examples.

// meterctl --help: every command, the options, the journal and the exit status.
std::string UsageText();

// meterctl help COMMAND, meterctl COMMAND --help.
std::string CommandHelpText(Command command);

}  // namespace cli
