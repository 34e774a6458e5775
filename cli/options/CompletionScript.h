// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cli {

// meterctl's part of the bash completion, written from the command and option tables: its
// commands, the options of each command, what each option's value and each command's
// arguments complete to. The hand-written functions of completion/meterctl.in call these.
std::string MeterctlCompletionTables();

// The completion file: `templateText` with its line "# @MeterctlTables@" replaced by the
// tables; nullopt when the template has no such line.
std::optional<std::string> CompletionFile(std::string_view templateText);

}  // namespace cli
