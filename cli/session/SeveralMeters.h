// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "cli/session/MeterSession.h"

namespace cli {

// How read and check go through several meters of --address: each in turn, the table under
// a heading per meter, JSON as an array of the one-meter objects, each with its "address".

// "meter 5 at /dev/pts/3, 9600,N,8,2:\n", above a meter's table.
std::string MeterHeading(const MeterSession& session, std::uint8_t address);

// A one-meter JSON object of read or check ("{\n  \"...": ...}\n") with "address" first.
std::string WithAddress(std::uint8_t address, const std::string& object);
// The object for a meter that gave no valid reply: its address, reason key and words.
std::string FailedMeterJson(std::uint8_t address, const ExchangeOutcome& outcome);

// The objects of an array, as they come: "[\n" before the first, ",\n" between, "\n]\n" at
// the end (also when none came).
class JsonArrayOut {
public:
    void Add(const std::string& object);
    void End();

private:
    bool m_started = false;
};

// The status of a run over several meters: the highest of theirs (0 all well, 1 one gave no
// valid reply, 4 a wiring fault). A port error ends the run at once with its 3.
int WorseStatus(int a, int b);

}  // namespace cli
