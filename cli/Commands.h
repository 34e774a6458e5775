// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliOptions.h"
#include "cli/MeterSession.h"

namespace cli {

// Exit status of meterctl.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // no valid reply, a write not confirmed, no meter found
constexpr int kExitUsage = 2;
constexpr int kExitPort = 3;
constexpr int kExitWiringFault = 4;  // check: a wiring check found a fault

// The commands; each prints its result on stdout and its messages on stderr and returns the
// exit status. All but RunPorts get the session open at the options' line.
int RunPorts(const CliOptions& options);
int RunRead(const CliOptions& options, MeterSession& session);
int RunRegs(const CliOptions& options, MeterSession& session);
int RunWatch(const CliOptions& options, MeterSession& session);
int RunScan(const CliOptions& options, MeterSession& session);
int RunSet(const CliOptions& options, MeterSession& session);
int RunAccuracy(const CliOptions& options, MeterSession& session);
int RunClearEnergy(const CliOptions& options, MeterSession& session);
int RunFactoryInit(const CliOptions& options, MeterSession& session);
int RunCheck(const CliOptions& options, MeterSession& session);
// Opens the port itself: a port that cannot be opened is one of its findings.
int RunDiagnose(const CliOptions& options, MeterSession& session, const std::string& device);

// Parses, opens the line and runs the command.
int RunMeterctl(const std::vector<std::string>& arguments);

}  // namespace cli
