// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "link/SettingsText.h"

// The host's side of the line as the user chose it: a port number or a device path, the baud
// rate and the parity index (0 none, 1 odd, 2 even).
struct PortChoice {
    int number = 1;
    std::string path;  // empty: the number names the port
    int baud = 9600;
    int parity = 0;

    std::string Settings() const { return SettingsText(baud, parity); }
    // The port as messages and the summary show it: the path, else the number.
    std::string Label() const { return path.empty() ? std::to_string(number) : path; }

    bool operator==(const PortChoice&) const = default;
};
