// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "report/ReportDocument.h"

namespace report {

// The document as one HTML page (UTF-8), in the subset of HTML that Qt's rich text and a
// browser both show alike: tables with border attributes, colours as bgcolor.
std::string ReportHtml(const Document& document);

// Text with &, <, > and " escaped.
std::string HtmlEscaped(const std::string& text);

}  // namespace report
