// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/options/CliOptions.h"
#include "cli/session/MeterSession.h"
#include "meter/WiringSettings.h"

namespace cli {

// Helpers the commands share: output, the port, the settings read and failure reports.

// Text on stdout as it stands; one line "meterctl: ..." on stderr.
void Out(const std::string& text);
void Note(const std::string& line);

// The device of --port: a number names /dev/ttyS<n-1>, anything else is a path; without
// --port the first USB adapter. nullopt with *error (and *status 2 or 3) when there is none.
std::optional<std::string> ResolvePort(const std::string& given, std::string* error, int* status);

// The wiring check's settings of --ct-secondary and --nominal.
meter::WiringSettings WiringSettingsOf(const CliOptions& options);

// "meter 1 at /dev/pts/3, 9600,N,8,2".
std::string MeterAt(const MeterSession& session, std::uint8_t address);

// The settings block at `address` on the session's line, with the options' timeout and retries.
ExchangeOutcome ReadSettings(MeterSession& session, const CliOptions& options, std::uint8_t address,
                             int retries);

// Says why an exchange failed (`what` names it: "the settings read") and returns the exit
// status: 3 for a port error, else 1.
int ReportFailure(const MeterSession& session, std::uint8_t address, const std::string& what,
                  const ExchangeOutcome& outcome);

// The y/N question of a command that cannot be undone: asked on a terminal, else --yes is
// needed. Returns the exit status to end with, or nullopt to go on.
std::optional<int> ConfirmOrStop(const CliOptions& options, const std::string& question);

// The y/N question on the terminal, whatever --yes says: whether the answer was yes, nullopt
// when standard input is no terminal.
std::optional<bool> AskOnTerminal(const std::string& question);

}  // namespace cli
