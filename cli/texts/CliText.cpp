// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/texts/CliText.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "cli/options/CliOptions.h"
#include "core/ReadingFields.h"
#include "link/SettingsText.h"

namespace cli {

std::string LineText(int baud, int parity) {
    return SettingsText(baud, parity);
}

std::string ShellWord(const std::string& word) {
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
               std::strchr("/._-+:=,@%", c) != nullptr;
    });
    if (plain) {
        return word;
    }
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string MeterctlCommand(const std::string& device, std::uint8_t address, int baud, int parity,
                            const std::string& command) {
    return "meterctl --port " + ShellWord(device) + " --baud " + std::to_string(baud) +
           " --parity " + ParityName(parity) + " --address " + std::to_string(address) + " " +
           command;
}

std::string LineWords(int baud, int parity) {
    return std::to_string(baud) + " baud, parity " + ParityName(parity);
}

}  // namespace cli
