// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "cli/options/CliOptions.h"

namespace cli {

// The positional arguments of set, accuracy, apply and regs into `o`, as many as the command's
// row says; each returns what is wrong in one line, empty when they are good.
std::string TakeSetArguments(const std::vector<std::string>& args, CliOptions& o);
std::string TakeAccuracyArgument(const std::vector<std::string>& args, CliOptions& o);
std::string TakeApplyArgument(const std::vector<std::string>& args, CliOptions& o);
std::string TakeRegsArguments(const std::vector<std::string>& args, CliOptions& o);

}  // namespace cli
