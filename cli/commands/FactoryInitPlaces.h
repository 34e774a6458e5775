// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "cli/commands/SettingWrite.h"

namespace cli {

// Where a factory initialisation leaves the meter. Its last steps write baud 9600, parity none
// and address 1, in that order, all sent at the line in use: once the meter has moved to
// another baud rate or parity it hears none of the steps after.

inline constexpr LinePlace kFactoryPlace{1, 9600, 0};

// Where the meter ends when each step it can hear at `from` takes.
LinePlace FactoryInitEnd(const LinePlace& from);

// The steps that would move the meter but that it will not hear at `from`, in their order;
// steps that would change nothing are left out.
std::vector<SetTarget> FactoryStepsUnheard(const LinePlace& from);

// The places to look for the meter afterwards, likeliest first, each once: the factory place,
// the end the line leaves it at, the old address at the factory line, the factory address at
// the old line, and the old place itself.
std::vector<LinePlace> FactoryInitPlaces(const LinePlace& from);

// The settings, in the factory order (baud, parity, address), that take a meter found at `at`
// to the factory place; each is written at the place the one before leaves it.
struct PlacedSetting {
    LinePlace at;
    Setting setting;
};
std::vector<PlacedSetting> StepsToFactory(const LinePlace& at);

}  // namespace cli
