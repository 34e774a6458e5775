// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramMain.h"

#include <QApplication>
#include <csignal>
#include <cstdio>
#include <optional>

#include "app/CMeterMonitorApp.h"
#include "ui/Language.h"
#include "ui/ProgramUi.h"
#include "ui/SettingsStore.h"

namespace {

void NameProgram() {
    QCoreApplication::setApplicationName(QStringLiteral("metermonitor"));
    QCoreApplication::setApplicationVersion(ProgramVersion());
}

// --help, --version and bad options are answered before any window system is needed, so
// they work without a display. Returns the exit status when the program is to end here.
std::optional<int> ReadCommandLine(int argc, char** argv, StartOptions& options,
                                   Language& language) {
    QCoreApplication core(argc, argv);
    NameProgram();
    language = StartLanguage(QCoreApplication::arguments(), SettingsStore());
    UseLanguage(language);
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

int RunMetermonitor(int argc, char** argv, const std::function<void()>& started) {
    // Past a file size limit a write fails (EFBIG), and the log says so and stops, as on a
    // full disk, instead of the program dying half-way through a row.
    std::signal(SIGXFSZ, SIG_IGN);
    StartOptions options;
    Language language = Language::Chinese;
    if (const std::optional<int> status = ReadCommandLine(argc, argv, options, language)) {
        return *status;
    }

    QApplication app(argc, argv);
    NameProgram();
    QApplication::setWindowIcon(ProgramIcon());
    // The translators of the first reading went with its application object.
    if (!UseLanguage(language)) {
        std::fputs("metermonitor: the English translation is missing; the texts stay Chinese.\n",
                   stderr);
    }
    if (started) {
        started();
    }

    CMeterMonitorApp theApp(options);
    theApp.InitInstance();
    return 0;
}
