// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace cli {

// What the bash completion offers for an option's value or a command's argument; the option
// and command tables carry one each, and the completion script is written from them.
struct Offer {
    enum class Kind {
        Nothing,   // a value, but nothing to offer
        Words,     // one of `words`
        WordList,  // "all", or `words` separated by commas
        Files,
        JobFiles,  // *.json and folders
        Ports,     // the serial devices present
        Formats,   // the --format values of the command being completed
    };
    Kind kind = Kind::Nothing;
    std::vector<std::string> (*words)() = nullptr;  // for Words and WordList
};

}  // namespace cli
