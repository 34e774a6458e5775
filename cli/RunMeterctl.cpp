// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "cli/CliText.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/ConfigFile.h"
#include "cli/ExchangeTrace.h"
#include "cli/HelpText.h"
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
    if (o.command == Command::Ports) {
        return RunPorts(o);
    }
    if (o.command == Command::Journal) {
        return RunJournal(o);
    }
    std::optional<Job> job;
    if (o.command == Command::Apply && !o.save) {
        std::string error;
        job = LoadJob(o.job, &error);
        if (!job) {
            Note(error);
            return kExitUsage;
        }
    }
    if (o.command == Command::Report) {
        if (const int status = CheckReportTarget(o); status != kExitOk) {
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
    if (o.command == Command::Diagnose) {
        return RunDiagnose(o, session, *device);
    }
    if (const std::optional<PortError> failure = session.Open(*device, o.baud, o.parity)) {
        Note(PortErrorWords(*failure));
        return kExitPort;
    }
    switch (o.command) {
        case Command::Read:
            return RunRead(o, session);
        case Command::Regs:
            return RunRegs(o, session);
        case Command::Watch:
            return RunWatch(o, session);
        case Command::Scan:
            return RunScan(o, session);
        case Command::Set:
            return RunSet(o, session, journal);
        case Command::Accuracy:
            return RunAccuracy(o, session, journal);
        case Command::ClearEnergy:
            return RunClearEnergy(o, session, journal);
        case Command::FactoryInit:
            return RunFactoryInit(o, session, journal);
        case Command::Apply:
            return RunApply(o, session, journal, job ? &*job : nullptr);
        case Command::Check:
            return RunCheck(o, session);
        case Command::Report:
            return RunReport(o, session);
        case Command::Ports:
        case Command::Diagnose:
        case Command::Journal:
            break;
    }
    return kExitUsage;
}

}  // namespace cli
