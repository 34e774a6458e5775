// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "res/TextLookup.h"

namespace cli {

// Whether the report is in Chinese: --lang when given ("zh" or "en"), else the locale's
// language as the C library takes it: the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty decides, Chinese when it starts with "zh". Null for a variable not set.
bool ReportInChinese(const std::optional<std::string>& lang, const char* lcAll,
                     const char* lcMessages, const char* langVariable);

// The lookup of the report's texts: the source texts (Chinese) or the window's English.
TextLookup ReportLookup(bool chinese);

}  // namespace cli
