// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace cli {

// The record fields of `report`, remembered between runs in report.json beside the journal
// ($XDG_DATA_HOME/metermonitor/report.json), so that a site's second report needs none given.
struct ReportFields {
    std::string site;
    std::string meter;
    std::string engineer;
};

// The file beside the journal; "" when no folder is known.
std::string ReportFieldsPath();
// The fields of the file; empty ones when it is missing or not readable.
ReportFields LoadReportFields(const std::string& path);
// 0, or the errno of why the file could not be written (the folder is made when missing).
int SaveReportFields(const std::string& path, const ReportFields& fields);

}  // namespace cli
