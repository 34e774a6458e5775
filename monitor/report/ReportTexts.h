// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/ReportBuilder.h"
#include "report/ReportJournal.h"
#include "res/TextLookup.h"

// The window's words for the commissioning report, made from the source texts through
// `lookup`: the settings as dialog 131 and the boxes name them, the wiring window's table, the
// strip's counts, and the journal's lines.
report::ReportWords WindowReportWords(TextLookup lookup = SourceText);

// Why the journal's lines are not all in the report; empty when they are.
std::string JournalProblemText(const report::JournalSince& since, const std::string& path,
                               TextLookup lookup = SourceText);
