// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The text of a report file as a reader sees it: a PDF through pdftotext (poppler-utils), an
// HTML page without its tags. Compared with white space squeezed out, since a table cell may
// wrap anywhere its column is narrow.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/FileText.h"

inline bool HavePdfToText() {
    return std::system("command -v pdftotext >/dev/null 2>&1") == 0;
}

// The PDF's text, UTF-8; empty when pdftotext fails.
inline std::string PdfText(const std::string& path) {
    std::string text;
    const std::string command = "pdftotext -enc UTF-8 '" + path + "' - 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            text.append(buffer, n);
        }
        pclose(pipe);
    }
    return text;
}

// The page's text: tags dropped, the five entities the report writes read back.
inline std::string HtmlText(const std::string& path) {
    std::string text = std::regex_replace(FileText(path), std::regex("<[^>]*>"), " ");
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities) {
        for (std::size_t at = text.find(entity); at != std::string::npos;
             at = text.find(entity, at + 1)) {
            text.replace(at, std::string(entity).size(), character);
        }
    }
    return text;
}

// Without any white space.
inline std::string Squeezed(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r' && c != '\f') {
            out += c;
        }
    }
    return out;
}
