// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLineHelp.h"

#include <QList>
#include <algorithm>
#include <string_view>

namespace {

bool IsWide(char32_t c) {
    struct Range {
        char32_t first;
        char32_t last;
    };
    // East Asian Width W and F (Unicode's EastAsianWidth.txt), merged into blocks.
    static constexpr Range kWide[] = {
        {0x1100, 0x115F},   {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF},   {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F},   {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x2FFFD},
        {0x30000, 0x3FFFD},
    };
    return std::any_of(std::begin(kWide), std::end(kWide),
                       [c](const Range& r) { return c >= r.first && c <= r.last; });
}

int Width(char32_t c) {
    return IsWide(c) ? 2 : 1;
}

// Marks that stay with the character before them, and those that stay with the one after.
constexpr std::u32string_view kClosing = U"，。、；：？！）》」』】,.;:?!)";
constexpr std::u32string_view kOpening = U"（《「『【“(";

// A piece of text that is never broken, and whether a blank stood before it.
struct Token {
    std::u32string text;
    bool spaceBefore = false;
    int width = 0;
};

std::vector<Token> Tokens(const QString& text) {
    std::vector<Token> tokens;
    bool space = false;
    bool glueNext = false;  // the last token was an opening mark
    for (const char32_t c : text.toUcs4()) {
        if (c == U' ') {
            space = true;
            glueNext = false;
            continue;
        }
        const bool wide = IsWide(c);
        const bool closing = kClosing.find(c) != std::u32string_view::npos;
        // A word of narrow characters grows until a blank; a wide character stands alone,
        // except where a mark binds it to its neighbour.
        const bool join = !tokens.empty() && !space &&
                          (glueNext || closing || (!wide && !IsWide(tokens.back().text.back())));
        if (join) {
            tokens.back().text += c;
            tokens.back().width += Width(c);
        } else {
            tokens.push_back({std::u32string(1, c), space, Width(c)});
        }
        glueNext = kOpening.find(c) != std::u32string_view::npos;
        space = false;
    }
    return tokens;
}

// `text` in lines of at most `width - indent` columns, each after `indent` blanks but the
// first, which continues a line already `indent` wide.
QString Wrapped(const QString& text, int indent, int width) {
    QString out;
    int column = indent;
    bool lineEmpty = true;
    for (const Token& token : Tokens(text)) {
        const int gap = token.spaceBefore && !lineEmpty ? 1 : 0;
        if (!lineEmpty && column + gap + token.width > width) {
            out += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            column = indent;
            lineEmpty = true;
        }
        if (token.spaceBefore && !lineEmpty) {
            out += QLatin1Char(' ');
            ++column;
        }
        out += QString::fromUcs4(token.text.data(), static_cast<qsizetype>(token.text.size()));
        column += token.width;
        lineEmpty = false;
    }
    return out;
}

}  // namespace

int DisplayWidth(const QString& text) {
    int width = 0;
    for (const char32_t c : text.toUcs4()) {
        width += Width(c);
    }
    return width;
}

QString FormatHelp(const QString& usage, const QString& description, const QString& heading,
                   const std::vector<HelpRow>& rows, int width) {
    constexpr int kIndent = 2;
    constexpr int kGap = 2;
    int namesWidth = 0;
    for (const HelpRow& row : rows) {
        namesWidth = std::max(namesWidth, DisplayWidth(row.names));
    }
    const int column = kIndent + namesWidth + kGap;
    QString out = Wrapped(usage, 0, width) + QLatin1Char('\n') + Wrapped(description, 0, width) +
                  QStringLiteral("\n\n") + heading + QLatin1Char('\n');
    for (const HelpRow& row : rows) {
        out += QString(kIndent, QLatin1Char(' ')) + row.names +
               QString(column - kIndent - DisplayWidth(row.names), QLatin1Char(' ')) +
               Wrapped(row.description, column, width) + QLatin1Char('\n');
    }
    return out;
}
