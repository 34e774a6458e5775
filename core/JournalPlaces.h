// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "core/JournalReader.h"
#include "core/LineSweep.h"

// Where the journal says a meter on `port` was: the place each write went to and where the
// meter answered (or was to answer) after it, the newest write first, each place once.
std::vector<SweepPlace> JournalPlaces(const JournalContents& journal, const std::string& port);
