// SPDX-License-Identifier: GPL-3.0-or-later
#include "words/English.h"

#include <QString>
#include <QTranslator>

// The translation is in this static library's resources, which the linker keeps only when
// something refers to them; Q_INIT_RESOURCE must be called outside any namespace.
static void RegisterTranslationResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(mm_translations);
        return true;
    }();
    (void)registered;
}

namespace {

// The context lupdate gives the texts marked for the window and the tables.
constexpr const char* kTextsContext = "Texts";
constexpr const char* kTranslationFile = ":/i18n/metermonitor_en.qm";

// Loaded on the first lookup and never destroyed, as words may be looked up until the process
// ends; translate() only reads it, from any thread.
const QTranslator& Translation() {
    static const QTranslator* translator = [] {
        auto* loaded = new QTranslator;
        LoadEnglish(*loaded);
        return loaded;
    }();
    return *translator;
}

bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}

}  // namespace

std::string EnglishText(const char* source) {
    const QString text = Translation().translate(kTextsContext, source);
    return text.isEmpty() ? std::string(source) : text.toStdString();
}

std::string InLine(std::string text) {
    if (text.size() >= 2 && IsUpper(text[0]) &&
        (IsLower(text[1]) || (text[0] == 'A' && text[1] == ' '))) {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

bool LoadEnglish(QTranslator& translator) {
    RegisterTranslationResources();
    return translator.load(QString::fromLatin1(kTranslationFile));
}
