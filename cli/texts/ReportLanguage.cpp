// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/texts/ReportLanguage.h"

#include <cstring>

#include "words/English.h"

namespace cli {

bool ReportInChinese(const std::optional<std::string>& lang, const char* lcAll,
                     const char* lcMessages, const char* langVariable) {
    if (lang) {
        return *lang == "zh";
    }
    for (const char* value : {lcAll, lcMessages, langVariable}) {
        if (value != nullptr && value[0] != '\0') {
            return std::strncmp(value, "zh", 2) == 0;
        }
    }
    return false;
}

TextLookup ReportLookup(bool chinese) {
    return chinese ? SourceText : EnglishText;
}

}  // namespace cli
