// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <optional>

#include "app/CMeterMonitorApp.h"
#include "ui/ProgramUi.h"

namespace {

// Standard buttons and the command-line help read in Chinese (确定 / 是 / 否).
void InstallQtTranslation(QTranslator& translator) {
    if (translator.load(QStringLiteral("qtbase_zh_CN"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&translator);
    }
}

void NameProgram() {
    QCoreApplication::setApplicationName(QStringLiteral("metermonitor"));
    QCoreApplication::setApplicationVersion(ProgramVersion());
}

// --help, --version and bad options are answered before any window system is needed, so
// they work without a display. Returns the exit status when the program is to end here.
std::optional<int> ReadCommandLine(int argc, char** argv, StartOptions& options) {
    QCoreApplication core(argc, argv);
    NameProgram();
    QTranslator translator;
    InstallQtTranslation(translator);
    QString message;
    switch (ParseCommandLine(QCoreApplication::arguments(), options, message)) {
        case CommandLineResult::Exit:
            std::fputs(qPrintable(message + QLatin1Char('\n')), stdout);
            return 0;
        case CommandLineResult::Error:
            std::fputs(qPrintable(message + QLatin1Char('\n')), stderr);
            return 2;
        case CommandLineResult::Run:
            break;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    StartOptions options;
    if (const std::optional<int> status = ReadCommandLine(argc, argv, options)) {
        return *status;
    }

    QApplication app(argc, argv);
    NameProgram();
    QApplication::setWindowIcon(ProgramIcon());
    QTranslator translator;
    InstallQtTranslation(translator);

    CMeterMonitorApp theApp(options);
    theApp.InitInstance();
    return 0;
}
