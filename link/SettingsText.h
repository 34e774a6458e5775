// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Parsed form of a line-settings text such as "9600,N,8,2".
struct LineSettings {
    int baud = 9600;
    char parity = 'N';  // 'N', 'O' or 'E'
    int dataBits = 8;
    int stopBits = 2;

    bool operator==(const LineSettings&) const = default;
};

// "9600,N,8,2" for parity 0, "<baud>,O,8,1" for 1, "<baud>,E,8,1" for 2. Any other parity
// index is treated as none.
std::string SettingsText(int baud, int parity);

// Accepts "<baud>,<N|O|E|n|o|e>,<7|8>,<1|2>"; nullopt for anything else.
std::optional<LineSettings> ParseSettingsText(std::string_view text);
