// SPDX-License-Identifier: GPL-3.0-or-later
// Whole numbers typed into the fields, against the rule: blanks around, an optional sign and
// 1 to 18 decimal digits.
// Input: the text, read once as UTF-16 code units and once as UTF-8.

#include <QString>
#include <string>

#include "fuzz/FuzzSeeds.h"
#include "ui/DialogBase.h"

namespace {

void Check(const QString& text) {
    long long value = 12345;
    const bool ok = ParseWholeNumber(text, value);
    const QString t = text.trimmed();
    qsizetype digits = 0;
    const bool sign = !t.isEmpty() && (t[0] == u'+' || t[0] == u'-');
    bool allDigits = true;
    for (qsizetype i = sign ? 1 : 0; i < t.size(); ++i) {
        allDigits = allDigits && t[i] >= u'0' && t[i] <= u'9';
        ++digits;
    }
    FUZZ_CHECK(ok == (allDigits && digits >= 1 && digits <= 18));
    if (ok) {
        FUZZ_CHECK(value == std::stoll(t.toStdString()));
    } else {
        FUZZ_CHECK(value == 12345);  // left alone
    }
}

std::vector<FuzzBytes> Seeds() {
    std::vector<FuzzBytes> seeds;
    for (const char* text : {"255", " -1 ", "+7", "999999999999999999", "1e3", "\t42\n", "0x10"}) {
        seeds.push_back(FuzzWriter().Raw(std::string(text)).Bytes());
    }
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIfAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QString units(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        units[static_cast<qsizetype>(i / 2)] =
            QChar(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    }
    Check(units);
    Check(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
