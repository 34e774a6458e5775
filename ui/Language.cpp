// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "words/English.h"

namespace {

// The context lupdate gives the texts marked in Texts.h.
constexpr const char* kTextsContext = "Texts";

struct Translators {
    QTranslator program;
    QTranslator qt;
    Language language = Language::Chinese;
};

Translators& Installed() {
    static Translators translators;
    return translators;
}

}  // namespace

std::optional<Language> LanguageOfCode(const QString& code) {
    const QString c = code.trimmed().toLower();
    if (c == u"zh") {
        return Language::Chinese;
    }
    if (c == u"en") {
        return Language::English;
    }
    return std::nullopt;
}

QString LanguageCode(Language language) {
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("zh");
}

bool UseLanguage(Language language) {
    Translators& t = Installed();
    QCoreApplication::removeTranslator(&t.program);
    QCoreApplication::removeTranslator(&t.qt);
    if (language == Language::Chinese) {
        t.language = language;
        // The program's texts are Chinese already; Qt's own come from its zh_CN translation.
        if (t.qt.load(QStringLiteral("qtbase_zh_CN"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(&t.qt);
        }
        return true;
    }
    // Qt's own texts are English already.
    if (!LoadEnglish(t.program)) {
        UseLanguage(Language::Chinese);
        return false;
    }
    QCoreApplication::installTranslator(&t.program);
    t.language = language;
    return true;
}

Language CurrentLanguage() {
    return Installed().language;
}

QString Tr(const char* source) {
    return QCoreApplication::translate(kTextsContext, source);
}

std::string TrText(const char* source) {
    return Tr(source).toStdString();
}
