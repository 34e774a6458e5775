// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

// A report's content, every text already in the reader's language: a title and sections of
// lines, labelled fields and a table. Both renderings (HTML and PDF) take this and nothing
// else.

namespace report {

// The colour of a cell that shows a verdict.
enum class Tone { None, Ok, Attention, Fault, Unknown };

struct Cell {
    std::string text;
    Tone tone = Tone::None;
    bool number = false;  // right-aligned
};

struct Table {
    std::vector<std::string> columns;
    std::vector<std::vector<Cell>> rows;
};

struct Field {
    std::string label;
    std::string value;
};

struct Section {
    std::string heading;
    std::vector<std::string> lines;  // before the fields and the table
    std::vector<Field> fields;
    std::optional<Table> table;
    std::vector<std::string> closing;  // after the table
};

struct Document {
    std::string language;  // of the HTML: "zh-CN", "en"
    std::string title;
    std::vector<Section> sections;
};

}  // namespace report
