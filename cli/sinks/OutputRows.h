// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "cli/options/CliOptions.h"

namespace cli {

// One value of a row: JSON writes a number bare and anything else as a string.
struct Cell {
    std::string text;
    bool number = false;
};

// A list of records with named columns, as ports, scan and regs print them.
struct Rows {
    std::vector<std::string> columns;
    std::vector<std::vector<Cell>> rows;
};

// Table: the header and aligned columns; csv: a header and a line per row; json: an array of
// objects, one per row. Each form ends with a newline.
std::string FormatRows(const Rows& rows, OutputFormat format);

// Spaces up to `width` after `text` (or before it, right-aligned).
std::string PadRight(const std::string& text, std::size_t width);
std::string PadLeft(const std::string& text, std::size_t width);

}  // namespace cli
