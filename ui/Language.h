// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>
#include <string>

// The languages of the user interface. Chinese is the source of every text and the default.
enum class Language {
    Chinese,
    English,
};

// "zh" or "en" as given on the command line or remembered; nothing for anything else.
std::optional<Language> LanguageOfCode(const QString& code);
QString LanguageCode(Language language);

// Installs the translations of the program and of Qt's own texts (standard buttons, command
// line errors) for the language, in place of the earlier ones. Windows built afterwards show
// it. False when the English translation could not be loaded (the texts then stay Chinese).
bool UseLanguage(Language language);
Language CurrentLanguage();

// A source text of Texts.h as the user reads it now.
QString Tr(const char* source);
// The same as UTF-8, for formats filled with CFormat and for pure code (a TextLookup).
std::string TrText(const char* source);
