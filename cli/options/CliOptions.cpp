// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options/CliOptions.h"

#include <algorithm>
#include <string_view>

#include "cli/options/CommandTable.h"
#include "cli/options/OptionTable.h"
#include "cli/options/SinkOptions.h"
#include "cli/texts/ReportFields.h"
#include "core/ReadingFields.h"

namespace cli {

namespace {

ParseOutcome Error(std::string message) {
    ParseOutcome outcome;
    outcome.kind = ParseOutcome::Kind::Error;
    outcome.error = std::move(message);
    return outcome;
}

// "table, json or csv"; "a table only".
// A report's tag or nameplate field given for several meters: one each, or (the maker, the
// model) one for all.
std::string PerMeterError(const CliOptions& o) {
    const struct {
        const char* name;
        const std::optional<std::string>& value;
        bool eachOwn;
    } fields[] = {{"--meter", o.record.tag, true},
                  {"--serial", o.record.serial, true},
                  {"--maker", o.record.maker, false},
                  {"--model", o.record.model, false}};
    for (const auto& field : fields) {
        if (field.value && !PerMeter(*field.value, o.addresses.size(), field.eachOwn)) {
            return std::string(field.name) + " takes one value for each meter of --address (" +
                   std::to_string(o.addresses.size()) + "), separated by commas";
        }
    }
    return {};
}

// assign: where the meters come is --at's, the address they get --first-address's.
std::string AssignOptionsError(const CliOptions& o,
                               const std::vector<std::pair<const OptionRow*, std::string>>& given) {
    if (!o.firstAddress) {
        return "assign needs --first-address N: the address the first meter gets";
    }
    for (const auto& [option, value] : given) {
        if (option->name == "--address") {
            return "assign waits for each new meter at --at ADDR,BAUD,PARITY (1,9600,none), "
                   "not at --address";
        }
    }
    return {};
}

std::string FormatsText(const std::vector<OutputFormat>& formats) {
    if (formats.size() == 1 && formats.front() == OutputFormat::Table) {
        return "a table only";
    }
    std::vector<std::string> words;
    for (const OutputFormat format : formats) {
        words.push_back(FormatName(format));
    }
    return WordsOr(words);
}

}  // namespace

std::uint32_t CliOptions::Timeout() const {
    return timeoutMs.value_or(command == Command::Scan ? 100 : 1000);
}

int CliOptions::Retries() const {
    return retries.value_or(command == Command::Scan ? 0 : 1);
}

std::vector<int> CliOptions::ScanBauds() const {
    return bauds.empty() ? std::vector<int>{baud} : bauds;
}

std::vector<int> CliOptions::ScanParities() const {
    return parities.empty() ? std::vector<int>{parity} : parities;
}

std::optional<int> ParityOfName(const std::string& name) {
    for (int i = 0; i < 3; ++i) {
        if (name == ParityName(i)) {
            return i;
        }
    }
    return std::nullopt;
}

OptionUse UseOfOption(Command command, std::string_view name) {
    const OptionRow* row = OptionNamed(name);
    if (row == nullptr || row->take == nullptr) {
        return OptionUse::Unknown;
    }
    if (!Takes(row->commands, command)) {
        return OptionUse::NotForCommand;
    }
    return row->valueName.empty() ? OptionUse::Flag : OptionUse::Valued;
}

std::string CheckOption(Command command, std::string_view name, const std::string& value) {
    const OptionRow* row = OptionNamed(name);
    if (row == nullptr || row->take == nullptr) {
        return "unknown option " + std::string(name);
    }
    if (!Takes(row->commands, command)) {
        return std::string(name) + " is not an option of this command";
    }
    CliOptions scratch;
    scratch.command = command;
    return row->take({row->name, value}, scratch);
}

const char* CommandName(Command command) {
    return RowOf(command).name.data();
}

ParseOutcome ParseCommandLine(const std::vector<std::string>& arguments) {
    std::vector<std::pair<const OptionRow*, std::string>> given;
    std::vector<std::string> words;
    bool help = false;
    bool version = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // No option starts with a digit: "-1" is a value (set ct -1), for its own message.
        if (arg.size() < 2 || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9')) {
            words.push_back(arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string_view name = std::string_view(arg).substr(0, equals);
        const OptionRow* row = OptionNamed(name);
        if (row == nullptr) {
            return Error("unknown option " + std::string(name));
        }
        const bool takesValue = !row->valueName.empty();
        std::string value;
        if (equals != std::string::npos) {
            if (!takesValue) {
                return Error(std::string(name) + " takes no value");
            }
            value = arg.substr(equals + 1);
        } else if (takesValue) {
            if (i + 1 >= arguments.size()) {
                return Error(std::string(name) + " needs a value");
            }
            value = arguments[++i];
        }
        help = help || row->name == "--help";
        version = version || row->name == "--version";
        given.emplace_back(row, std::move(value));
    }
    ParseOutcome outcome;
    // help COMMAND; --help after a command asks about that command, else about them all.
    const bool helpWord = !words.empty() && words[0] == "help";
    if (helpWord && !help && !version && words.size() > 2) {
        return Error("help takes one command, not " + std::to_string(words.size() - 1));
    }
    if (help || version || helpWord) {
        outcome.kind = help || helpWord ? ParseOutcome::Kind::Help : ParseOutcome::Kind::Version;
        const std::size_t asked = helpWord ? 1 : 0;
        if (words.size() > asked) {
            if (const CommandRow* row = CommandNamed(words[asked])) {
                outcome.helpOn = row->command;
            } else if (helpWord && words[asked] != "help") {
                return Error("unknown command '" + words[asked] +
                             "'; meterctl --help lists the commands");
            }
        }
        return outcome;
    }
    if (words.empty()) {
        return Error("no command given; meterctl --help lists the commands");
    }
    const CommandRow* command = CommandNamed(words[0]);
    if (command == nullptr) {
        return Error("unknown command '" + words[0] + "'; meterctl --help lists the commands");
    }
    const std::string name(command->name);
    CliOptions& o = outcome.options;
    o.command = command->command;
    o.format = command->formats.front();
    const std::vector<std::string> args(words.begin() + 1, words.end());
    if (static_cast<int>(args.size()) != command->arguments) {
        return Error(name + " takes " + std::to_string(command->arguments) + " argument" +
                     (command->arguments == 1 ? "" : "s") + ", not " + std::to_string(args.size()) +
                     "; meterctl help " + name + " shows its form");
    }
    for (const auto& [option, value] : given) {
        if (!Takes(option->commands, o.command)) {
            return Error(std::string(option->name) + " is not an option of " + name);
        }
        if (option->take == nullptr) {
            continue;  // --help and --version have answered before
        }
        if (std::string error = option->take({option->name, value}, o); !error.empty()) {
            return Error(error);
        }
    }
    if (o.addresses.size() > 1 && !command->severalMeters) {
        return Error(name + " takes one --address; several are for watch, read, check and report");
    }
    if (o.command == Command::Watch) {
        const bool interval = std::any_of(given.begin(), given.end(), [](const auto& option) {
            return option.first->name == "--interval";
        });
        if (!interval) {
            return Error("watch needs --interval MS (0 polls back to back)");
        }
        if (std::string error = MqttOptionsError(o); !error.empty()) {
            return Error(error);
        }
    }
    if (std::find(command->formats.begin(), command->formats.end(), o.format) ==
        command->formats.end()) {
        return Error(name + " writes " + FormatsText(command->formats));
    }
    if (o.command == Command::Assign) {
        if (std::string error = AssignOptionsError(o, given); !error.empty()) {
            return Error(error);
        }
    }
    if (o.command == Command::Report && o.out.empty()) {
        return Error("report needs --out FILE.pdf or --out FILE.html");
    }
    if (o.command == Command::Report) {
        if (std::string error = PerMeterError(o); !error.empty()) {
            return Error(error);
        }
    }
    if (o.from > o.to) {
        return Error("--from must not be above --to");
    }
    if (command->takeArguments != nullptr) {
        if (std::string error = command->takeArguments(args, o); !error.empty()) {
            return Error(error);
        }
    }
    outcome.kind = ParseOutcome::Kind::Run;
    return outcome;
}

}  // namespace cli
