// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/ReportBuilder.h"

// The sections after a certificate's first page: the wiring check's findings, the meter's
// settings, the journal's writes and the line's statistics.

namespace report {

Section WiringSection(const ReportFacts& facts, TextLookup lookup);
Section SettingsSection(const ReportFacts& facts, TextLookup lookup);
Section JournalSection(const ReportFacts& facts, TextLookup lookup);
Section StatisticsSection(const ReportFacts& facts, TextLookup lookup);

// The texts of a field not given, and of a reading's absence.
std::string NotGiven(TextLookup lookup);
std::string NoReadingText(const ReportFacts& facts, TextLookup lookup);

}  // namespace report
