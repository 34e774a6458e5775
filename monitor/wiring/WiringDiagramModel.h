// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "meter/Reading.h"
#include "meter/WiringCheck.h"
#include "res/TextLookup.h"

// What the wiring window's diagram draws, without widgets: the three phases with their
// voltage, current and active power as the meter shows them, each coloured by the worst
// finding that names it, the suspect ones marked; and the line voltages.

struct DiagramPhase {
    meter::Subject phase = meter::Subject::A;
    std::string label;      // "A"
    bool measured = false;  // the mode measures its voltage or its current
    // The reading's texts; "—" for what the mode does not measure.
    std::string volts;
    std::string amps;
    std::string watts;
    // Unknown while nothing can be judged (light load, no report); nullopt: not measured.
    std::optional<meter::Verdict> verdict;
    bool suspect = false;  // a finding of attention or fault names it
    std::string note;      // "可疑", "未测量" or empty
};

struct DiagramLine {
    meter::Subject pair = meter::Subject::AB;
    std::string label;  // "AB"
    std::string volts;
};

struct WiringDiagramModel {
    std::vector<DiagramPhase> phases;  // A, B, C
    std::vector<DiagramLine> lines;    // the line voltages the mode measures
    // The column headings and the lines' caption.
    std::string voltsHeading, ampsHeading, wattsHeading, linesHeading;

    // Every text it draws, for a look at the language.
    std::vector<std::string> Texts() const;
};

// Without a reading the phases are blank and unjudged.
WiringDiagramModel DiagramOf(const meter::Reading* reading, const meter::WiringReport& report,
                             TextLookup lookup = SourceText);
