// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "cli/commands/CommandSupport.h"
#include "cli/commands/Commands.h"
#include "cli/options/CommandTable.h"
#include "cli/options/ConfigFile.h"
#include "cli/options/HelpText.h"
#include "cli/session/ExchangeTrace.h"
#include "cli/texts/CliText.h"
#include "link/Clock.h"
#include "link/LineBackend.h"
#include "words/PortWords.h"

namespace cli {

int RunMeterctl(const std::vector<std::string>& arguments) {
    std::string configError;
    const std::optional<std::vector<std::string>> withConfig =
        WithConfigFile(arguments, &configError);
    if (!withConfig) {
        Note(configError);
        return kExitUsage;
    }
    const ParseOutcome parsed = ParseCommandLine(*withConfig);
    switch (parsed.kind) {
        case ParseOutcome::Kind::Help:
            Out(parsed.helpOn ? CommandHelpText(*parsed.helpOn) : UsageText());
            return kExitOk;
        case ParseOutcome::Kind::Version:
            Out("meterctl " METERCTL_VERSION "\n");
            return kExitOk;
        case ParseOutcome::Kind::Error:
            Note(parsed.error);
            return kExitUsage;
        case ParseOutcome::Kind::Run:
            break;
    }
    const CliOptions& o = parsed.options;
    const CommandRow& command = RowOf(o.command);
    CommandRun run{o};
    if (command.line == Line::None) {
        return command.run(run);
    }
    if (command.prepare != nullptr) {
        if (const int status = command.prepare(run); status != kExitOk) {
            return status;
        }
    }
    std::string error;
    int status = kExitUsage;
    const std::optional<std::string> device = ResolvePort(o.port, &error, &status);
    if (!device) {
        Note(error);
        return status;
    }
    LineBackend port;
    SteadyClock clock;
    MeterSession session(port, clock);
    ExchangeTrace trace(o.traceFormat, stderr);
    if (o.trace) {
        session.SetObserver(&trace);
    }
    Journal journal(JournalPathOfEnvironment(), "meterctl");
    run.session = &session;
    run.journal = &journal;
    run.device = *device;
    if (command.line == Line::Opened) {
        if (const std::optional<PortError> failure = session.Open(*device, o.baud, o.parity)) {
            Note(PortErrorWords(*failure));
            return kExitPort;
        }
    }
    return command.run(run);
}

}  // namespace cli
