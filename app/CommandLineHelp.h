// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <vector>

// Columns a text takes in a terminal: East Asian wide and fullwidth characters take two,
// everything else one.
int DisplayWidth(const QString& text);

// One option of the help text: its names ("--port <串行口>") and what it does.
struct HelpRow {
    QString names;
    QString description;
};

// The usage line, the description, the heading and the options, each description starting in
// the same column and wrapped so that no line is wider than `width` columns (counted as a
// terminal shows them, so Chinese lines up too). Chinese wraps between characters, never
// before a closing mark; English between words.
QString FormatHelp(const QString& usage, const QString& description, const QString& heading,
                   const std::vector<HelpRow>& rows, int width = 80);
