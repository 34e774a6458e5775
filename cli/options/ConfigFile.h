// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options/CliOptions.h"

namespace cli {

// watch --config FILE: one option a line as KEY=VALUE, the key a long option without its
// dashes (port=/dev/ttyUSB0, interval=1000), a flag as KEY alone or KEY=true|false; blank
// lines and lines starting with # are skipped. Every option meterctl knows can be given, so a
// new option needs nothing here.

// The file's options as command-line arguments ("--port=/dev/ttyUSB0", ...), each checked as
// the command line checks it; nullopt with *error naming the file and the line.
std::optional<std::vector<std::string>> ConfigArguments(std::string_view text,
                                                        const std::string& file, Command command,
                                                        std::string* error);

// The arguments with the file of their --config read in ahead of them, so that an option given
// on the command line wins over the file's; as they are when there is no --config. nullopt
// with *error when the file cannot be read or has a bad line.
std::optional<std::vector<std::string>> WithConfigFile(const std::vector<std::string>& arguments,
                                                       std::string* error);

}  // namespace cli
