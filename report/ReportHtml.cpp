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

constexpr const char* kPageBreak = " style=\"page-break-before: always\"";

void AddCell(const Cell& cell, bool signature, std::string& out) {
    out += "<td";
    if (cell.number) {
        out += " align=\"right\"";
    }
    if (const char* colour = Background(cell.tone)) {
        out += std::string(" bgcolor=\"") + colour + "\"";
    }
    if (cell.whole) {
        out += " style=\"white-space: nowrap\"";
    }
    out += '>';
    // An empty cell of a block to sign is room for a hand.
    out += signature && cell.text.empty() ? "&nbsp;<br>&nbsp;<br>&nbsp;" : HtmlEscaped(cell.text);
    out += "</td>";
}

void AddTable(const Table& table, bool signature, std::string& out) {
    out +=
        "<table class=\"grid\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
        "width=\"100%\">\n<thead><tr>";
    for (const std::string& column : table.columns) {
        // A heading is a word or two: broken, it would break inside a word.
        out += "<th align=\"left\" bgcolor=\"#e8e8e8\" style=\"white-space: nowrap\">" +
               HtmlEscaped(column) + "</th>";
    }
    out += "</tr></thead>\n";
    for (const std::vector<Cell>& row : table.rows) {
        out += "<tr>";
        for (const Cell& cell : row) {
            AddCell(cell, signature, out);
        }
        out += "</tr>\n";
    }
    out += "</table>\n";
}

void AddFields(const Section& section, std::string& out) {
    const std::size_t perRow = section.fieldsPerRow > 1 ? std::size_t(section.fieldsPerRow) : 1;
    out += "<table class=\"fields\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">\n";
    for (std::size_t i = 0; i < section.fields.size(); i += perRow) {
        out += "<tr>";
        for (std::size_t k = i; k < i + perRow; ++k) {
            if (k < section.fields.size()) {
                out += "<td><b>" + HtmlEscaped(section.fields[k].label) + "</b></td><td>" +
                       HtmlEscaped(section.fields[k].value) + "</td>";
            } else {
                out += "<td></td><td></td>";
            }
        }
        out += "</tr>\n";
    }
    out += "</table>\n";
}

// The verdict in a box of its colour, the heading large.
void AddVerdict(const Section& section, std::string& out) {
    out +=
        "<table class=\"grid\" border=\"1\" cellspacing=\"0\" cellpadding=\"6\" "
        "width=\"100%\"><tr><td";
    if (const char* colour = Background(section.tone)) {
        out += std::string(" bgcolor=\"") + colour + "\"";
    }
    out += "><p class=\"verdict\"><b>" + HtmlEscaped(section.heading) + "</b></p>\n";
    for (const std::string& line : section.lines) {
        out += "<p>" + HtmlEscaped(line) + "</p>\n";
    }
    out += "</td></tr></table>\n";
}

void AddSection(const Section& section, std::string& out) {
    if (section.look == Look::Verdict) {
        AddVerdict(section, out);
        return;
    }
    if (!section.heading.empty()) {
        out += std::string("<h2") + (section.newPage ? kPageBreak : "") + ">" +
               HtmlEscaped(section.heading) + "</h2>\n";
    }
    for (const std::string& line : section.lines) {
        out += "<p>" + HtmlEscaped(line) + "</p>\n";
    }
    if (!section.fields.empty()) {
        AddFields(section, out);
    }
    if (section.table) {
        AddTable(*section.table, section.look == Look::Signature, out);
    }
    for (const std::string& line : section.closing) {
        out += "<p>" + HtmlEscaped(line) + "</p>\n";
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
                      "h1 { font-size: 16pt; margin-bottom: 2pt; }\n"
                      "h2 { font-size: 11pt; margin-top: 10pt; margin-bottom: 4pt; }\n"
                      "p { margin-top: 2pt; margin-bottom: 2pt; }\n"
                      "p.subtitle { font-size: 10pt; margin-bottom: 8pt; }\n"
                      "p.verdict { font-size: 13pt; }\n"
                      "table.grid { border-collapse: collapse; }\n"
                      "table.grid td, table.grid th { border: 1px solid #888888; }\n"
                      "</style>\n</head>\n<body>\n";
    for (std::size_t i = 0; i < document.parts.size(); ++i) {
        const Part& part = document.parts[i];
        out += std::string("<h1") + (i > 0 ? kPageBreak : "") + ">" + HtmlEscaped(part.title) +
               "</h1>\n";
        if (!part.subtitle.empty()) {
            out += "<p class=\"subtitle\">" + HtmlEscaped(part.subtitle) + "</p>\n";
        }
        for (const Section& section : part.sections) {
            AddSection(section, out);
        }
    }
    return out + "</body>\n</html>\n";
}

}  // namespace report
