// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options/ConfigFile.h"

#include <cstring>
#include <map>

#include "cli/options/NamedFile.h"

namespace cli {

namespace {

// A line's options; a file this large is not a configuration.
constexpr std::size_t kLargestConfig = 1024 * 1024;

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// One pair of quotes around a value is the writer's, as in a shell or an environment file.
std::string_view Unquoted(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::optional<bool> FlagValue(std::string_view value) {
    if (value == "true" || value == "yes" || value == "1") {
        return true;
    }
    if (value == "false" || value == "no" || value == "0") {
        return false;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> ConfigArguments(std::string_view text,
                                                        const std::string& file, Command command,
                                                        std::string* error) {
    std::vector<std::string> arguments;
    std::map<std::string, int, std::less<>> seen;
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::string where = file + ":" + std::to_string(number) + ": ";
        const std::size_t equals = line.find('=');
        const std::string key(Trimmed(line.substr(0, equals)));
        const bool hasValue = equals != std::string_view::npos;
        const std::string value(hasValue ? Unquoted(Trimmed(line.substr(equals + 1))) : "");
        const std::string option = "--" + key;
        if (key.empty() || key.front() == '-') {
            *error = where + "a line is KEY=VALUE, the key an option without its dashes";
            return std::nullopt;
        }
        if (key == "config") {
            *error = where + "a configuration file cannot name another one";
            return std::nullopt;
        }
        if (const auto first = seen.find(key); first != seen.end()) {
            *error = where + key + " is given twice (first on line " +
                     std::to_string(first->second) + ")";
            return std::nullopt;
        }
        seen.emplace(key, number);
        switch (UseOfOption(command, option)) {
            case OptionUse::Unknown:
                *error = where + "unknown key '" + key + "'";
                return std::nullopt;
            case OptionUse::NotForCommand:
                *error = where + key + " is not an option of watch";
                return std::nullopt;
            case OptionUse::Flag: {
                const std::optional<bool> on = hasValue ? FlagValue(value) : true;
                if (!on) {
                    *error = where + key + " is a flag: give it alone, or =true or =false";
                    return std::nullopt;
                }
                if (*on) {
                    arguments.push_back(option);
                }
                break;
            }
            case OptionUse::Valued: {
                if (!hasValue) {
                    *error = where + key + " needs a value (" + key + "=...)";
                    return std::nullopt;
                }
                if (const std::string bad = CheckOption(command, option, value); !bad.empty()) {
                    *error = where + bad;
                    return std::nullopt;
                }
                arguments.push_back(option + "=" + value);
                break;
            }
        }
    }
    return arguments;
}

std::optional<std::vector<std::string>> WithConfigFile(const std::vector<std::string>& arguments,
                                                       std::string* error) {
    std::string file;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg == "--config" && i + 1 < arguments.size()) {
            file = arguments[i + 1];
        } else if (arg.rfind("--config=", 0) == 0) {
            file = arg.substr(std::strlen("--config="));
        }
    }
    if (file.empty()) {
        return arguments;  // no file, or the parser says what is missing
    }
    const std::optional<SmallFile> read = ReadNamedFile(file, kLargestConfig, "", error);
    if (!read) {
        return std::nullopt;
    }
    std::optional<std::vector<std::string>> combined =
        ConfigArguments(read->text, file, Command::Watch, error);
    if (!combined) {
        return std::nullopt;
    }
    combined->insert(combined->end(), arguments.begin(), arguments.end());
    return combined;
}

}  // namespace cli
