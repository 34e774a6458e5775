#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

#include "app/CMeterMonitorApp.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("metermonitor"));
    QApplication::setApplicationVersion(ProgramVersion());
    QApplication::setWindowIcon(ProgramIcon());

    // Standard buttons and the command-line help read in Chinese (确定 / 是 / 否).
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTranslator);
    }

    StartOptions options;
    QString message;
    switch (ParseCommandLine(QApplication::arguments(), options, message)) {
        case CommandLineResult::Exit:
            std::fputs(qPrintable(message + QLatin1Char('\n')), stdout);
            return 0;
        case CommandLineResult::Error:
            std::fputs(qPrintable(message + QLatin1Char('\n')), stderr);
            return 2;
        case CommandLineResult::Run:
            break;
    }

    CMeterMonitorApp theApp(options);
    theApp.InitInstance();
    return 0;
}
