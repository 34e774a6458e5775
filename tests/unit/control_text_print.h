// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>

#include "meter/ControlText.h"

// Lets GoogleTest show a mismatching control text as "1001: 220.00 V" instead of raw bytes.
inline void PrintTo(const ControlText& t, std::ostream* os) {
    *os << t.id << ": " << t.text;
}
