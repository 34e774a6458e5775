// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// One text for one control of the main window.
struct ControlText {
    int id;
    std::string text;

    bool operator==(const ControlText&) const = default;
};
