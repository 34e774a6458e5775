// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/CommandSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "cli/commands/Commands.h"
#include "cli/texts/CliText.h"
#include "link/PortNames.h"
#include "meter/MeterMap.h"
#include "words/PortWords.h"
#include "words/ReasonWords.h"

namespace cli {

void Out(const std::string& text) {
    // Once stdout's reader has gone (`meterctl ... | head`) the rest is nobody's: the command
    // goes on and ends as it would, without a word about the pipe.
    static bool gone = false;
    if (gone) {
        return;
    }
    errno = 0;
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0 && errno == EPIPE) {
        gone = true;
        std::clearerr(stdout);
    }
}

void Note(const std::string& line) {
    std::fprintf(stderr, "meterctl: %s\n", line.c_str());
}

std::optional<std::string> ResolvePort(const std::string& given, std::string* error, int* status) {
    if (!given.empty()) {
        if (const NetworkNameProblem problem = NetworkNameProblemOf(given);
            problem != NetworkNameProblem::None) {
            *error = NetworkNameWords(problem, given);
            *status = kExitUsage;
            return std::nullopt;
        }
        if (!std::all_of(given.begin(), given.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return given;
        }
        const std::string device = given.size() <= 9 ? PortDeviceName(std::stoi(given)) : "";
        if (device.empty()) {
            *error = "port number " + given + " names no device; give 1 or more, or a path";
            *status = kExitUsage;
            return std::nullopt;
        }
        return device;
    }
    const std::vector<DetectedPort> ports = DetectSerialPorts();
    const auto usb =
        std::find_if(ports.begin(), ports.end(), [](const DetectedPort& p) { return p.usb; });
    if (usb != ports.end()) {
        return usb->device;
    }
    std::string list;
    for (const DetectedPort& port : ports) {
        list += (list.empty() ? "" : ", ") + port.device;
    }
    *error = "no USB serial adapter found; name the port with --port (serial ports here: " +
             (list.empty() ? std::string("none") : list) + ")";
    *status = kExitPort;
    return std::nullopt;
}

meter::WiringSettings WiringSettingsOf(const CliOptions& options) {
    meter::WiringSettings settings;
    settings.ctRatedSecondaryAmps = options.ctSecondary;
    settings.nominalVolts = options.nominalKv * 1000.0;
    return settings;
}

std::string MeterAt(const MeterSession& session, std::uint8_t address) {
    return "meter " + std::to_string(address) + " at " + session.Device() + ", " +
           LineText(session.Baud(), session.Parity());
}

ExchangeOutcome ReadSettings(MeterSession& session, const CliOptions& options, std::uint8_t address,
                             int retries) {
    return session.Read(address, meter::kSystemBlock, meter::kSystemRegisters, options.Timeout(),
                        retries);
}

int ReportFailure(const MeterSession& session, std::uint8_t address, const std::string& what,
                  const ExchangeOutcome& outcome) {
    if (outcome.portError) {
        Note(PortErrorWords(*outcome.portError));
        return kExitPort;
    }
    // A gateway's exception says the meter was not reached, not that it refused.
    const bool fromGateway = outcome.verdict.reason == FailureReason::Exception &&
                             IsGatewayException(outcome.verdict.exceptionCode);
    const bool refused = outcome.verdict.reason == FailureReason::Exception && !fromGateway;
    std::string line =
        (refused ? MeterAt(session, address) + " refused " + what
                 : "no valid reply from " + MeterAt(session, address) + " to " + what) +
        ": " + ReasonWords(outcome.verdict);
    if (outcome.attempts > 1) {
        line += " (" + std::to_string(outcome.attempts) + " attempts)";
    }
    if (fromGateway) {
        line += "; " + GatewayAdviceWords(outcome.verdict.exceptionCode);
    } else if (!refused) {
        line += "; meterctl diagnose tells why";
    }
    Note(line);
    return kExitFailed;
}

std::optional<bool> AskOnTerminal(const std::string& question) {
    if (!isatty(STDIN_FILENO)) {
        return std::nullopt;
    }
    std::fprintf(stderr, "%s [y/N] ", question.c_str());
    std::fflush(stderr);
    char answer[16] = {};
    return std::fgets(answer, sizeof answer, stdin) != nullptr &&
           (answer[0] == 'y' || answer[0] == 'Y');
}

std::optional<int> ConfirmOrStop(const CliOptions& options, const std::string& question) {
    if (options.yes) {
        return std::nullopt;
    }
    const std::optional<bool> yes = AskOnTerminal(question);
    if (!yes) {
        Note(question + " Not on a terminal: give --yes to go ahead.");
        return kExitUsage;
    }
    if (!*yes) {
        Note("nothing done");
        return kExitFailed;
    }
    return std::nullopt;
}

}  // namespace cli
