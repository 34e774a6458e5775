// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace format {

// A CSV field, in quotes (a quote doubled) when it holds a comma, a quote or a line break.
std::string CsvField(std::string_view text);
// The fields as one line with its line break, each quoted as it needs.
std::string CsvLine(const std::vector<std::string>& fields);

}  // namespace format
