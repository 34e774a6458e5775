// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "cli/CliOptions.h"

namespace cli {

// The positional arguments of set, accuracy, apply and regs into `o` (its command already
// set); returns what is wrong in one line, empty when they are good.
std::string TakeArguments(const std::vector<std::string>& args, CliOptions& o);

}  // namespace cli
