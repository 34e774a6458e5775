// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/SettingsText.h"

#include "link/CFormat.h"

namespace {

// A whole decimal number of at most 7 digits (no sign, no blanks), or -1.
int ParseSmallNumber(std::string_view field) {
    // With at most seven digits the largest result is 9999999, so the multiplication below cannot
    // overflow an int.
    if (field.empty() || field.size() > 7) {
        return -1;
    }
    int value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string SettingsText(int baud, int parity) {
    // Index 0 and any index without a branch below keep this text. Each of the three gives 11 bits
    // per character: 1 start + 8 data + 2 stop, or 1 start + 8 data + 1 parity + 1 stop.
    const char* suffix = "N,8,2";
    if (parity == 1) {
        suffix = "O,8,1";
    } else if (parity == 2) {
        suffix = "E,8,1";
    }
    return CFormat("%d,%s", baud, suffix);
}

std::optional<LineSettings> ParseSettingsText(std::string_view text) {
    std::string_view fields[4];
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = text.find(',', start);
        // The first three fields must end at a comma and the fourth must not: "9600,N,8" fails at
        // i = 2, "9600,N,8,2," at i = 3.
        if ((i < 3) != (comma != std::string_view::npos)) {
            return std::nullopt;
        }
        const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        fields[i] = text.substr(start, end - start);
        start = end + 1;
    }
    LineSettings settings;
    settings.baud = ParseSmallNumber(fields[0]);
    // Catches the -1 of a failed parse as well as zero, and makes sure fields[1][0] exists.
    // Whether a device supports the rate is not checked here.
    if (settings.baud <= 0 || fields[1].size() != 1) {
        return std::nullopt;
    }
    switch (fields[1][0]) {
        case 'N':
        case 'n':
            settings.parity = 'N';
            break;
        case 'O':
        case 'o':
            settings.parity = 'O';
            break;
        case 'E':
        case 'e':
            settings.parity = 'E';
            break;
        default:
            return std::nullopt;
    }
    settings.dataBits = ParseSmallNumber(fields[2]);
    settings.stopBits = ParseSmallNumber(fields[3]);
    if ((settings.dataBits != 7 && settings.dataBits != 8) ||
        (settings.stopBits != 1 && settings.stopBits != 2)) {
        return std::nullopt;
    }
    return settings;
}
