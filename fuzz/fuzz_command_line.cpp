// SPDX-License-Identifier: GPL-3.0-or-later
// The monitoring program's command line: whatever the arguments, a clear outcome, and every
// option taken is one the start-up dialog can use.
// Input: the arguments after the program name, separated by NUL bytes.

#include <QCoreApplication>
#include <QStringList>

#include "app/CMeterMonitorApp.h"
#include "fuzz/FuzzSeeds.h"
#include "ui/DialogBase.h"

namespace {

std::vector<FuzzBytes> Seeds() {
    const std::vector<std::vector<std::string>> lines = {
        {"--port", "/dev/ttyUSB0", "--baud", "9600", "--parity", "even"},
        {"--demo"},
        {"--help"},
        {"--version"},
        {"--port=3", "--parity=o"},
        {"--baud", "4800x"},
        {"--port", " -2147483649"},
        {"-x", "extra"},
    };
    return CommandLineSeeds(lines);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIfAsked(*argc, *argv, Seeds);
    // The help text names the program from the application object.
    static int qtArgc = 1;
    static char name[] = "metermonitor";
    static char* qtArgv[] = {name, nullptr};
    new QCoreApplication(qtArgc, qtArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QStringList args{QStringLiteral("metermonitor")};
    args += QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
                .split(QChar(u'\0'));
    StartOptions options;
    QString message;
    const CommandLineResult result = ParseCommandLine(args, options, message);
    if (result != CommandLineResult::Run) {
        FUZZ_CHECK(!message.isEmpty());
        return 0;
    }
    long long number = 0;
    FUZZ_CHECK(
        options.port.isEmpty() || options.port.startsWith(u'/') ||
        (ParseWholeNumber(options.port, number) && number >= INT32_MIN && number <= INT32_MAX));
    if (options.baud) {
        const int baud = *options.baud;
        FUZZ_CHECK(baud == 1200 || baud == 2400 || baud == 4800 || baud == 9600 || baud == 19200);
    }
    FUZZ_CHECK(!options.parity || (*options.parity >= 0 && *options.parity <= 2));
    return 0;
}
