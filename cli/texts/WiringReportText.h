// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "cli/options/CliOptions.h"
#include "cli/sinks/OutputRows.h"
#include "meter/WiringCheck.h"

namespace cli {

// What `check` prints for a report of the median of `samples` readings: a table (a line on
// the wiring mode and the load, one row a finding, the worst verdict last) or one JSON object
// with the stable keys of meter::KeyOf and the figures as numbers.
std::string FormatWiringReport(const meter::WiringReport& report, int samples, OutputFormat form);

// The table's parts, for the report too: "wiring 0 (3p4w-unbalanced), median of 5 readings,
// load 2744 W" (without a line break), and a row a finding.
std::string WiringSummaryLine(const meter::WiringReport& report, int samples);
Rows WiringRows(const meter::WiringReport& report);

}  // namespace cli
