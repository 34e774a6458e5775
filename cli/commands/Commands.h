// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "cli/commands/Job.h"
#include "cli/options/CliOptions.h"
#include "cli/session/MeterSession.h"
#include "core/Journal.h"
#include "meter/Reading.h"
#include "meter/WiringCheck.h"

namespace cli {

// Exit status of meterctl.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // no valid reply, a write not confirmed, no meter found
constexpr int kExitUsage = 2;
constexpr int kExitPort = 3;
// apply: a setting did not take; set, accuracy: the meter confirmed it but does not hold it
constexpr int kExitNotTaken = 5;
constexpr int kExitWiringFault = 4;  // check: a wiring check found a fault

// The commands; each prints its result on stdout and its messages on stderr and returns the
// exit status. All but RunPorts get the session open at the options' line.
int RunPorts(const CliOptions& options);
int RunRead(const CliOptions& options, MeterSession& session);
int RunRegs(const CliOptions& options, MeterSession& session);
int RunWatch(const CliOptions& options, MeterSession& session);
int RunScan(const CliOptions& options, MeterSession& session);
// The commands that write read the settings around each write and journal it.
int RunSet(const CliOptions& options, MeterSession& session, Journal& journal);
int RunAccuracy(const CliOptions& options, MeterSession& session, Journal& journal);
int RunClearEnergy(const CliOptions& options, MeterSession& session, Journal& journal);
int RunFactoryInit(const CliOptions& options, MeterSession& session, Journal& journal);
// The journal of writes; needs no port.
int RunJournal(const CliOptions& options);
// A job file read and checked before the port is opened; nullopt with *error naming what is
// wrong.
std::optional<Job> LoadJob(const std::string& path, std::string* error);
// The job written (or, with --save or no job, the meter's settings saved as one).
int RunApply(const CliOptions& options, MeterSession& session, Journal& journal, const Job* job);
int RunCheck(const CliOptions& options, MeterSession& session);
// New meters given addresses one after another from --first-address, each with the job when
// one is given; the report of them all with --report.
int RunAssign(const CliOptions& options, MeterSession& session, Journal& journal, const Job* job);
// The wiring check `check` makes of one meter's readings: on their median, judged by the
// options' --ct-secondary and --nominal.
meter::WiringReport CheckSamples(const CliOptions& options,
                                 const std::vector<meter::Reading>& readings);
// Whether the report's file can be made, before the port is opened: the exit status, 0 to go on.
int CheckReportTarget(const CliOptions& options);
// Writes the report even when the meter gave no valid reply (it says so), then exits 1.
int RunReport(const CliOptions& options, MeterSession& session);
// Opens the port itself: a port that cannot be opened is one of its findings.
int RunDiagnose(const CliOptions& options, MeterSession& session, const std::string& device);

// Parses, opens the line and runs the command.
int RunMeterctl(const std::vector<std::string>& arguments);

}  // namespace cli
