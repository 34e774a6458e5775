// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportHtml.h"

namespace report {

namespace {

// Print colours: light enough that black text stays readable on paper.
const char* Background(Tone tone) {
    switch (tone) {
        case Tone::Ok:
            return "#c8e6c9";
        case Tone::Attention:
            return "#ffe0a0";
        case Tone::Fault:
            return "#f4b4b4";
        case Tone::Unknown:
            return "#dddddd";
        case Tone::None:
            break;
    }
    return nullptr;
}

void AddTable(const Table& table, std::string& out) {
    out +=
        "<table class=\"grid\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
        "width=\"100%\">\n<tr>";
    for (const std::string& column : table.columns) {
        out += "<th align=\"left\" bgcolor=\"#e8e8e8\">" + HtmlEscaped(column) + "</th>";
    }
    out += "</tr>\n";
    for (const std::vector<Cell>& row : table.rows) {
        out += "<tr>";
        for (const Cell& cell : row) {
            out += "<td";
            if (cell.number) {
                out += " align=\"right\"";
            }
            if (const char* colour = Background(cell.tone)) {
                out += std::string(" bgcolor=\"") + colour + "\"";
            }
            out += '>';
            out += HtmlEscaped(cell.text);
            out += "</td>";
        }
        out += "</tr>\n";
    }
    out += "</table>\n";
}

void AddSection(const Section& section, std::string& out) {
    out += "<h2>" + HtmlEscaped(section.heading) + "</h2>\n";
    for (const std::string& line : section.lines) {
        out += "<p>" + HtmlEscaped(line) + "</p>\n";
    }
    if (!section.fields.empty()) {
        out += "<table class=\"fields\" cellspacing=\"0\" cellpadding=\"2\">\n";
        for (const Field& field : section.fields) {
            out += "<tr><td><b>" + HtmlEscaped(field.label) + "</b></td><td>" +
                   HtmlEscaped(field.value) + "</td></tr>\n";
        }
        out += "</table>\n";
    }
    if (section.table) {
        AddTable(*section.table, out);
    }
    for (const std::string& line : section.closing) {
        out += "<p><b>" + HtmlEscaped(line) + "</b></p>\n";
    }
}

}  // namespace

std::string HtmlEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string ReportHtml(const Document& document) {
    std::string out = "<!DOCTYPE html>\n<html lang=\"" + HtmlEscaped(document.language) +
                      "\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                      HtmlEscaped(document.title) +
                      "</title>\n<style>\n"
                      "body { font-family: sans-serif; font-size: 9pt; }\n"
                      "h1 { font-size: 15pt; }\n"
                      "h2 { font-size: 11pt; margin-top: 12pt; }\n"
                      "table.grid { border-collapse: collapse; }\n"
                      "table.grid td, table.grid th { border: 1px solid #888888; }\n"
                      "</style>\n</head>\n<body>\n<h1>" +
                      HtmlEscaped(document.title) + "</h1>\n";
    for (const Section& section : document.sections) {
        AddSection(section, out);
    }
    return out + "</body>\n</html>\n";
}

}  // namespace report
