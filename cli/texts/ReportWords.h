// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/ReportBuilder.h"

namespace cli {

// meterctl's words for the report: the window's English for the headings and labels, and for
// the rest what `read`, `check` and `journal` print.
report::ReportWords MeterctlReportWords();

}  // namespace cli
