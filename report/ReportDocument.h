// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

// A report's content, every text already in the reader's language: parts (a certificate, a
// panel's summary) of sections of lines, labelled fields and a table. Both renderings (HTML
// and PDF) take this and nothing else.

namespace report {

// The colour of a cell that shows a verdict.
enum class Tone { None, Ok, Attention, Fault, Unknown };

struct Cell {
    std::string text;
    Tone tone = Tone::None;
    bool number = false;  // right-aligned
    bool whole = false;   // never broken over two lines (a time, a line's settings)
};

struct Table {
    std::vector<std::string> columns;
    std::vector<std::vector<Cell>> rows;
};

struct Field {
    std::string label;
    std::string value;
};

// How a section is laid out.
enum class Look {
    Plain,
    // The heading in the colour of the section's tone, in a box with the lines: a verdict.
    Verdict,
    // The table as a block to sign: each empty cell is room for a hand.
    Signature,
};

struct Section {
    std::string heading;
    std::vector<std::string> lines;  // before the fields and the table
    std::vector<Field> fields;
    std::optional<Table> table;
    std::vector<std::string> closing;  // after the table
    Look look = Look::Plain;
    Tone tone = Tone::None;  // of a verdict
    int fieldsPerRow = 1;    // label and value pairs side by side
    bool newPage = false;    // begins a page
};

// A certificate, or a panel's summary: each begins a page.
struct Part {
    std::string title;
    std::string subtitle;  // under the title: the certificate's number
    std::string footer;    // at the foot of each of its pages, before the page's number
    std::vector<Section> sections;
};

struct Document {
    std::string language;  // of the HTML: "zh-CN", "en"
    std::string title;     // of the file
    std::string pageOf;    // a page's number of all: a C format taking two ints, "Page %d of %d"
    std::vector<Part> parts;
};

}  // namespace report
