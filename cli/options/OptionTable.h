// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options/CliOptions.h"
#include "cli/options/CompletionOffer.h"

namespace cli {

// meterctl's options, a row each. The parser, the help texts and the bash completion are made
// from the rows, so an option is its row here plus the code that acts on its field.

// The commands an option belongs to, a bit each.
using CommandSet = std::uint32_t;
constexpr CommandSet kEveryCommand = ~CommandSet{0};
template <typename... C>
constexpr CommandSet Only(C... commands) {
    return ((CommandSet{1} << static_cast<unsigned>(commands)) | ...);
}
constexpr bool Takes(CommandSet set, Command command) {
    return (set >> static_cast<unsigned>(command) & 1) != 0;
}

// An option's value as given, for its row's check.
struct OptionValue {
    std::string_view name;
    const std::string& text;
};

struct OptionRow {
    std::string_view name = {};       // "--port"
    std::string_view alias = {};      // another spelling ("-h"), or empty
    std::string_view valueName = {};  // the value as the help writes it ("PORT"); empty: a flag
    CommandSet commands = 0;
    bool line = false;  // a setting of the line: shown in the help of each command that talks to
                        // a meter
    // The overview's lines, without the name column; empty: the forms of its commands tell it.
    std::string_view help = {};
    Offer offer = {};
    // Checks the value and fills the option's field: what is wrong in one line, else empty.
    // None for --help and --version, which the parser answers itself.
    std::string (*take)(const OptionValue& value, CliOptions& o) = nullptr;
};

std::span<const OptionRow> OptionRows();
// The row of "--port" (or of an alias); nullptr for an option meterctl does not know.
const OptionRow* OptionNamed(std::string_view name);

// The word of each output format, in the order the help and the completion list them.
constexpr OutputFormat kOutputFormats[] = {OutputFormat::Table, OutputFormat::Json,
                                           OutputFormat::Csv, OutputFormat::Jsonl};
std::string FormatName(OutputFormat format);

// The words of the meter's baud rates and of the parities, as options and arguments take them.
std::vector<std::string> BaudWords();
std::vector<std::string> ParityWords();

// "a, b or c".
std::string WordsOr(const std::vector<std::string>& words);

}  // namespace cli
