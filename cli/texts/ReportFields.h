// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "report/ReportBuilder.h"

namespace cli {

// The record fields of `report`, remembered between runs in report.json beside the journal
// ($XDG_DATA_HOME/metermonitor/report.json), as they were given, so that a site's second
// report needs none given.
using ReportFields = report::RecordFields;

// The file beside the journal; "" when no folder is known.
std::string ReportFieldsPath();
// The fields of the file; empty ones when it is missing or not readable.
ReportFields LoadReportFields(const std::string& path);
// 0, or the errno of why the file could not be written (the folder is made when missing).
int SaveReportFields(const std::string& path, const ReportFields& fields);

// A field for each of `meters` meters. With one meter the value whole. With several, values
// separated by commas, one each; a value of another count is every meter's, unless each
// meter must have its own (the tag, the serial number): then nullopt.
std::optional<std::vector<std::string>> PerMeter(const std::string& value, std::size_t meters,
                                                 bool eachOwn);

}  // namespace cli
