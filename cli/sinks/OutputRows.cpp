// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sinks/OutputRows.h"

#include <algorithm>

#include "format/Csv.h"
#include "format/Json.h"

namespace cli {

namespace {

std::size_t DisplayWidth(const std::string& text) {
    // A character a column: UTF-8's continuation bytes take none ("P² + Q² = S²", "√3").
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
    }));
}

}  // namespace

std::string PadRight(const std::string& text, std::size_t width) {
    const std::size_t shown = DisplayWidth(text);
    return shown >= width ? text : text + std::string(width - shown, ' ');
}

std::string PadLeft(const std::string& text, std::size_t width) {
    const std::size_t shown = DisplayWidth(text);
    return shown >= width ? text : std::string(width - shown, ' ') + text;
}

std::string FormatRows(const Rows& rows, OutputFormat format) {
    std::string out;
    if (format == OutputFormat::Json || format == OutputFormat::Jsonl) {
        out = "[";
        for (std::size_t r = 0; r < rows.rows.size(); ++r) {
            out += r == 0 ? "\n  {" : ",\n  {";
            for (std::size_t c = 0; c < rows.columns.size() && c < rows.rows[r].size(); ++c) {
                const Cell& cell = rows.rows[r][c];
                out += (c == 0 ? "" : ", ") + format::JsonString(rows.columns[c]) + ": " +
                       (!cell.number        ? format::JsonString(cell.text)
                        : cell.text.empty() ? std::string("null")
                                            : cell.text);
            }
            out += "}";
        }
        return out + (rows.rows.empty() ? "]\n" : "\n]\n");
    }
    if (format == OutputFormat::Csv) {
        for (std::size_t c = 0; c < rows.columns.size(); ++c) {
            out += (c == 0 ? "" : ",") + format::CsvField(rows.columns[c]);
        }
        out += "\n";
        for (const std::vector<Cell>& row : rows.rows) {
            for (std::size_t c = 0; c < row.size(); ++c) {
                // Appended piece by piece: GCC 12 sees a false overlap in "literal + string"
                // (-Wrestrict).
                if (c != 0) {
                    out += ',';
                }
                out += format::CsvField(row[c].text);
            }
            out += "\n";
        }
        return out;
    }
    // Numbers right-aligned, texts left-aligned, two blanks between the columns.
    std::vector<std::size_t> widths(rows.columns.size(), 0);
    std::vector<bool> numeric(rows.columns.size(), !rows.rows.empty());
    for (std::size_t c = 0; c < rows.columns.size(); ++c) {
        widths[c] = DisplayWidth(rows.columns[c]);
        for (const std::vector<Cell>& row : rows.rows) {
            if (c < row.size()) {
                widths[c] = std::max(widths[c], DisplayWidth(row[c].text));
                numeric[c] = numeric[c] && row[c].number;
            }
        }
    }
    auto line = [&](auto cellText) {
        std::string text;
        for (std::size_t c = 0; c < rows.columns.size(); ++c) {
            const std::string cell = cellText(c);
            const bool last = c + 1 == rows.columns.size();
            text += (c == 0 ? "" : "  ") + (numeric[c] ? PadLeft(cell, widths[c])
                                            : last     ? cell
                                                       : PadRight(cell, widths[c]));
        }
        return text + "\n";
    };
    out += line([&](std::size_t c) { return rows.columns[c]; });
    for (const std::vector<Cell>& row : rows.rows) {
        out += line([&](std::size_t c) { return c < row.size() ? row[c].text : std::string(); });
    }
    return out;
}

}  // namespace cli
