#pragma once

// A Qt Test main that runs the test class in one language of the user interface, the way
// the program starts in the one chosen, whatever the machine's locale or an earlier run left.

#include <QApplication>
#include <QTest>

#include "ui/Language.h"

#define MM_QTEST_MAIN(TestObject, language)      \
    int main(int argc, char* argv[]) {           \
        QApplication app(argc, argv);            \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        if (!UseLanguage(language)) {            \
            return 1;                            \
        }                                        \
        TestObject tc;                           \
        QTEST_SET_MAIN_SOURCE_PATH               \
        return QTest::qExec(&tc, argc, argv);    \
    }
