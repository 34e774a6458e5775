// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options/CompletionScript.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "cli/options/CommandTable.h"
#include "cli/options/OptionTable.h"

namespace cli {

namespace {

constexpr std::size_t kWidth = 100;
constexpr std::string_view kMarker = "# @MeterctlTables@\n";

// Words separated by `separator`, a line broken before the one that would pass kWidth (ending
// in `breakAfter`, the next starting with `indent` spaces); `column` is where the first word
// starts.
std::string Wrapped(const std::vector<std::string>& words, std::size_t column, std::size_t indent,
                    std::string_view separator = " ", std::string_view breakAfter = "") {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            if (column + separator.size() + words[i].size() > kWidth) {
                text += std::string(breakAfter) + "\n" + std::string(indent, ' ');
                column = indent;
            } else {
                text += separator;
                column += separator.size();
            }
        }
        text += words[i];
        column += words[i].size();
    }
    return text;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

std::vector<std::string> FormatWordsOf(const std::vector<OutputFormat>& formats) {
    std::vector<std::string> words;
    for (const OutputFormat format : formats) {
        words.push_back(FormatName(format));
    }
    return words;
}

// The arms of a case: their patterns and their action.
using Arms = std::vector<std::pair<std::vector<std::string>, std::string>>;

// Case arms "a | b) action ;;" at `indent`, a pattern list too long broken with a backslash;
// an action of several lines (each with its margin and newline), or one too long for the
// line, below its patterns.
std::string ArmsText(const Arms& arms, std::size_t indent) {
    std::string text;
    const std::string margin(indent, ' ');
    for (const auto& [patterns, action] : arms) {
        const std::string head =
            margin + Wrapped(patterns, indent, indent + 4, " | ", " | \\") + ")";
        const std::size_t column = head.size() - (head.rfind('\n') + 1);
        if (action.find('\n') != std::string::npos) {
            text += head + "\n" + action + margin + "    ;;\n";
        } else if (column + 1 + action.size() + 3 > kWidth) {
            text += head + "\n" + margin + "    " + action + "\n" + margin + "    ;;\n";
        } else {
            text += head + (action.empty() ? "" : " " + action) + " ;;\n";
        }
    }
    return text;
}

// Arms whose actions are alike share one, in the order of their first pattern.
void AddArm(Arms& arms, const std::string& pattern, const std::string& action) {
    const auto same = std::find_if(arms.begin(), arms.end(),
                                   [&](const auto& arm) { return arm.second == action; });
    if (same != arms.end()) {
        same->first.push_back(pattern);
    } else {
        arms.push_back({{pattern}, action});
    }
}

// Completes `cur` from `words`; in an arm at `indent`, the words on several lines when they
// would not fit on one below it.
std::string WordsAction(const std::vector<std::string>& words, const std::string& cur,
                        std::size_t indent) {
    const std::string start = "COMPREPLY=($(compgen -W \"";
    const std::string end = "\" -- \"" + cur + "\"))";
    const std::string line = start + Joined(words) + end;
    if (indent + 4 + line.size() <= kWidth) {
        return line;
    }
    return std::string(indent + 4, ' ') + start +
           Wrapped(words, indent + 4 + start.size(), indent + 8) + end + "\n";
}

// What completes `cur` as `offer` says, the action of a case arm at `indent`; Formats asks
// the command in "$2".
std::string Action(const Offer& offer, const std::string& cur, std::size_t indent) {
    switch (offer.kind) {
        case Offer::Kind::Nothing:
            return {};
        case Offer::Kind::Words:
            return WordsAction(offer.words(), cur, indent);
        case Offer::Kind::WordList:
            return "_meterctl_list \"" + cur + "\" \"all " + Joined(offer.words()) + "\"";
        case Offer::Kind::Files:
            return "COMPREPLY=($(compgen -f -- \"" + cur + "\"))";
        case Offer::Kind::JobFiles:
            return "COMPREPLY=($(compgen -f -X '!*.json' -- \"" + cur + "\") $(compgen -d -- \"" +
                   cur + "\"))";
        case Offer::Kind::Ports:
            return "_meterctl_ports \"" + cur + "\"";
        case Offer::Kind::Formats: {
            // Without a command (or with one it does not know) the parser's default.
            const std::vector<std::string> fallback{FormatName(CliOptions{}.format)};
            Arms arms;
            for (const CommandRow& row : CommandRows()) {
                if (const std::vector<std::string> words = FormatWordsOf(row.formats);
                    words != fallback) {
                    AddArm(arms, std::string(row.name), WordsAction(words, cur, indent + 4));
                }
            }
            arms.push_back({{"*"}, WordsAction(fallback, cur, indent + 4)});
            const std::string margin(indent + 4, ' ');
            return margin + "case $2 in\n" + ArmsText(arms, indent + 4) + margin + "esac\n";
        }
    }
    return {};
}

std::string CommandsLine() {
    std::vector<std::string> names;
    for (const CommandRow& row : CommandRows()) {
        names.emplace_back(row.name);
    }
    names.emplace_back("help");
    return "_meterctl_commands=\"" + Wrapped(names, 20, 4) + "\"\n";
}

std::string ValuedLine() {
    std::vector<std::string> names;
    for (const OptionRow& row : OptionRows()) {
        if (!row.valueName.empty()) {
            names.emplace_back(row.name);
        }
    }
    return "_meterctl_valued=\"" + Wrapped(names, 18, 4) + "\"\n";
}

// The options of every command, then those of `command` alone (none without one).
std::vector<std::string> OptionsOf(const CommandRow* command) {
    std::vector<std::string> names;
    for (const bool every : {true, false}) {
        for (const OptionRow& row : OptionRows()) {
            if ((row.commands == kEveryCommand) == every &&
                (every || (command && Takes(row.commands, command->command)))) {
                names.emplace_back(row.name);
            }
        }
    }
    return names;
}

std::string OptionsFunction() {
    const auto echo = [](const std::vector<std::string>& names) {
        return "        echo \"" + Wrapped(names, 14, 12) + "\"\n";
    };
    const std::vector<std::string> every = OptionsOf(nullptr);
    Arms arms;
    for (const CommandRow& row : CommandRows()) {
        if (const std::vector<std::string> own = OptionsOf(&row); own != every) {
            arms.push_back({{std::string(row.name)}, echo(own)});
        }
    }
    arms.push_back({{"*"}, echo(every)});
    return "# The options of command $1; of every command when there is none or meterctl does "
           "not\n# know it.\n_meterctl_options() {\n    case $1 in\n" +
           ArmsText(arms, 4) + "    esac\n}\n";
}

std::string ValueFunction() {
    Arms arms;
    for (const OptionRow& row : OptionRows()) {
        if (!row.valueName.empty()) {
            AddArm(arms, std::string(row.name), Action(row.offer, "$3", 4));
        }
    }
    arms.push_back({{"*"}, "return 1"});
    return "# Completes the value of option $1 of command $2 from $3; fails when $1 takes no "
           "value.\n_meterctl_value() {\n    case $1 in\n" +
           ArmsText(arms, 4) + "    esac\n    return 0\n}\n";
}

// The arms of "case $# in" for the arguments `offers` complete.
std::string ArgumentArms(const std::vector<ArgumentOffer>& offers) {
    Arms first;
    Arms second;
    for (const ArgumentOffer& offer : offers) {
        if (offer.position == 0) {
            first.push_back({{"0"}, Action(offer.offer, "$cur", 8)});
        } else {
            AddArm(second, offer.after.empty() ? "*" : std::string(offer.after),
                   Action(offer.offer, "$cur", 12));
        }
    }
    std::string text = "        case $# in\n" + ArmsText(first, 8);
    if (!second.empty()) {
        text += "        1)\n            case $1 in\n" + ArmsText(second, 12) +
                "            esac\n            ;;\n";
    }
    return text + "        esac\n";
}

std::string ArgumentsFunction() {
    Arms arms;
    std::vector<std::string> names;
    for (const CommandRow& row : CommandRows()) {
        names.emplace_back(row.name);
        if (!row.argumentOffers.empty()) {
            arms.push_back({{std::string(row.name)}, ArgumentArms(row.argumentOffers)});
        }
    }
    // help COMMAND
    arms.push_back({{"help"},
                    "        case $# in\n" + ArmsText({{{"0"}, WordsAction(names, "$cur", 8)}}, 8) +
                        "        esac\n"});
    return "# Completes the argument $2 of command $1; the arguments before it follow.\n"
           "_meterctl_arguments() {\n    local command=$1 cur=$2\n    shift 2\n"
           "    case $command in\n" +
           ArmsText(arms, 4) + "    esac\n}\n";
}

}  // namespace

std::string MeterctlCompletionTables() {
    return "# meterctl's commands and options, written from its tables.\n" + CommandsLine() +
           ValuedLine() + "\n" + OptionsFunction() + "\n" + ValueFunction() + "\n" +
           ArgumentsFunction();
}

std::optional<std::string> CompletionFile(std::string_view templateText) {
    const std::size_t at = templateText.find(kMarker);
    if (at == std::string_view::npos || (at > 0 && templateText[at - 1] != '\n')) {
        return std::nullopt;
    }
    return std::string(templateText.substr(0, at)) + MeterctlCompletionTables() +
           std::string(templateText.substr(at + kMarker.size()));
}

}  // namespace cli
