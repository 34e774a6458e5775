// SPDX-License-Identifier: GPL-3.0-or-later
// clear-energy and factory-init: fixed write sequences that cannot be undone, asked first.

#include <cstdio>

#include "cli/CliText.h"
#include "cli/CommandJournal.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/MeterReading.h"
#include "cli/OutputRows.h"
#include "meter/MeterCommands.h"
#include "meter/MeterMap.h"

namespace cli {

namespace {

constexpr int kFactoryBaud = 9600;
constexpr int kFactoryParity = 0;
constexpr std::uint8_t kFactoryAddress = 1;

std::string StepText(std::size_t index, const SequenceStep& step) {
    char text[64];
    std::snprintf(text, sizeof text, "step %zu (register 0x%04X := %u)", index + 1, step.reg,
                  static_cast<unsigned>(step.value));
    return text;
}

// Steps after which the meter may talk at another address or line setting.
bool MovesTheMeter(const SequenceStep& step) {
    return step.reg == reg::kBaud || step.reg == reg::kParity || step.reg == reg::kAddress;
}

// The settings read before the first write; without them nothing is written.
std::optional<meter::SettingsBlock> SettingsBefore(const CliOptions& o, MeterSession& session,
                                                   int* status) {
    const ExchangeOutcome read = ReadSettings(session, o, o.address, o.Retries());
    if (!read.ok) {
        *status = ReportFailure(session, o.address, "the settings read", read);
        Note("nothing was written");
        return std::nullopt;
    }
    return meter::ParseSettingsBlock(read.Data());
}

// The settings after a sequence that stopped, for its journal line; none when they do not
// come.
std::optional<meter::SettingsBlock> SettingsAfter(const CliOptions& o, MeterSession& session,
                                                  std::uint8_t address) {
    const ExchangeOutcome read = ReadSettings(session, o, address, 0);
    return read.ok ? std::optional(meter::ParseSettingsBlock(read.Data())) : std::nullopt;
}

}  // namespace

int RunClearEnergy(const CliOptions& o, MeterSession& session, Journal& journal) {
    if (const std::optional<int> stop = ConfirmOrStop(
            o, "Clear the four energy totals of " + MeterAt(session, o.address) + "?")) {
        return *stop;
    }
    int status = kExitFailed;
    const std::optional<meter::SettingsBlock> before = SettingsBefore(o, session, &status);
    if (!before) {
        return status;
    }
    CommandJournal record(journal, before);
    const std::vector<SequenceStep>& steps = EnergyClearSequence();
    const int count = static_cast<int>(steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ExchangeOutcome write =
            session.WriteSingle(o.address, steps[i].reg, steps[i].value, o.Timeout());
        record.Sent(session, o.address, write, "clear-energy", {}, static_cast<int>(i) + 1, count);
        if (write.portError) {
            Note(PortErrorText(*write.portError, MeterctlPortWords));
            return kExitPort;
        }
        if (!write.ok) {
            Note("the meter did not confirm " + StepText(i, steps[i]) + ": " +
                 ReasonWords(write.verdict));
            // Once the guard is open it is closed again, whatever else failed.
            if (i > 0 && i + 1 < steps.size()) {
                const ExchangeOutcome close = session.WriteSingle(o.address, steps.back().reg,
                                                                  steps.back().value, o.Timeout());
                record.Sent(session, o.address, close, "clear-energy", {}, count, count);
            }
            record.Settled(SettingsAfter(o, session, o.address));
            return kExitFailed;
        }
    }
    const ExchangeOutcome settings = ReadSettings(session, o, o.address, o.Retries());
    record.Settled(settings.ok ? std::optional(meter::ParseSettingsBlock(settings.Data()))
                               : std::nullopt);
    const ExchangeOutcome values =
        settings.ok ? session.Read(o.address, meter::kMeasureBlock, meter::kMeasureRegisters,
                                   o.Timeout(), o.Retries())
                    : settings;
    if (!values.ok) {
        Note("the energy totals are cleared, but reading them back failed:");
        return ReportFailure(session, o.address, "the read-back", values);
    }
    Out("Energy totals cleared; the meter now counts\n");
    for (const Measurement& m :
         meter::BuildReading(meter::ParseSettingsBlock(settings.Data()), values.Data(),
                             meter::kPowerScaleAfterSettingsRead)
             .quantities) {
        const std::string key = m.key;
        if (key.find("energy") != std::string::npos) {
            Out("  " + PadRight(key, 25) + m.text + "\n");
        }
    }
    return kExitOk;
}

int RunFactoryInit(const CliOptions& o, MeterSession& session, Journal& journal) {
    if (session.Baud() != kFactoryBaud || session.Parity() != kFactoryParity) {
        Note("warning: the line is at " + LineText(session.Baud(), session.Parity()) +
             "; once the meter switches to " + LineText(kFactoryBaud, kFactoryParity) +
             " the last steps may go unheard");
    }
    if (const std::optional<int> stop = ConfirmOrStop(
            o, "Reset " + MeterAt(session, o.address) +
                   " to its factory settings (wiring 0, energy totals cleared, address 1, 9600 "
                   "baud, no parity)?")) {
        return *stop;
    }
    int status = kExitFailed;
    const std::optional<meter::SettingsBlock> before = SettingsBefore(o, session, &status);
    if (!before) {
        return status;
    }
    CommandJournal record(journal, before);
    const std::vector<SequenceStep>& steps = FactoryInitSequence();
    const int count = static_cast<int>(steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ExchangeOutcome write =
            session.WriteSingle(o.address, steps[i].reg, steps[i].value, o.Timeout());
        record.Sent(session, o.address, write, "factory-init", {}, static_cast<int>(i) + 1, count);
        if (write.portError) {
            Note(PortErrorText(*write.portError, MeterctlPortWords));
            return kExitPort;
        }
        if (write.ok) {
            continue;
        }
        const std::string line = "the meter did not confirm " + StepText(i, steps[i]) + ": " +
                                 ReasonWords(write.verdict);
        if (!MovesTheMeter(steps[i])) {
            Note(line + "; factory initialisation stopped");
            record.Settled(SettingsAfter(o, session, o.address));
            return kExitFailed;
        }
        Note(line);
    }
    if (const std::optional<PortError> error = session.SetLine(kFactoryBaud, kFactoryParity)) {
        Note(PortErrorText(*error, MeterctlPortWords));
        return kExitPort;
    }
    const ExchangeOutcome found = ReadSettings(session, o, kFactoryAddress, o.Retries());
    if (found.portError) {
        Note(PortErrorText(*found.portError, MeterctlPortWords));
        return kExitPort;
    }
    if (found.ok) {
        record.Settled(meter::ParseSettingsBlock(found.Data()));
        Out("Factory settings in place; " + MeterAt(session, kFactoryAddress) + " holds\n" +
            SettingsTable(meter::ParseSettingsBlock(found.Data())));
        return kExitOk;
    }
    Note("no meter answers at address 1, " + LineText(kFactoryBaud, kFactoryParity) + " (" +
         ReasonWords(found.verdict) + ")");
    // The address step is the last one: when only it went unheard, the meter is at its old
    // address on the factory line.
    if (o.address != kFactoryAddress) {
        const ExchangeOutcome old = ReadSettings(session, o, o.address, 0);
        if (old.ok) {
            record.Settled(meter::ParseSettingsBlock(old.Data()));
            Note("the meter answers at address " + std::to_string(o.address) + ", " +
                 LineText(kFactoryBaud, kFactoryParity) +
                 ": the address step went unheard; meterctl set address 1 --address " +
                 std::to_string(o.address) + " finishes the job");
        }
    }
    return kExitFailed;
}

}  // namespace cli
