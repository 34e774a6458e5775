// SPDX-License-Identifier: GPL-3.0-or-later
// clear-energy and factory-init: fixed write sequences that cannot be undone, asked first.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cli/commands/CommandJournal.h"
#include "cli/commands/CommandSupport.h"
#include "cli/commands/Commands.h"
#include "cli/commands/FactoryInitPlaces.h"
#include "cli/commands/SettingWrite.h"
#include "cli/session/MeterReading.h"
#include "cli/session/StopSignal.h"
#include "cli/sinks/OutputRows.h"
#include "cli/texts/CliText.h"
#include "meter/MeterCommands.h"
#include "meter/MeterMap.h"
#include "words/PortWords.h"
#include "words/ReasonWords.h"

namespace cli {

namespace {

std::string StepText(std::size_t index, const SequenceStep& step) {
    char text[64];
    std::snprintf(text, sizeof text, "step %zu (register 0x%04X := %u)", index + 1, step.reg,
                  static_cast<unsigned>(step.value));
    return text;
}

// "step 2 of 4 (register 0x0030 := 0)".
std::string StepOfText(std::size_t index, std::size_t count, const SequenceStep& step) {
    char text[80];
    std::snprintf(text, sizeof text, "step %zu of %zu (register 0x%04X := %u)", index + 1, count,
                  step.reg, static_cast<unsigned>(step.value));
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

// A line for stderr set in from the notes: a command to copy.
void CommandLine(const std::string& command) {
    std::fprintf(stderr, "  %s\n", command.c_str());
}

std::string StepNames(const std::vector<SetTarget>& targets) {
    std::string names;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        names += (i == 0                    ? ""
                  : i + 1 == targets.size() ? " and "
                                            : ", ") +
                 std::string(SettingKey(targets[i]));
    }
    return names + (targets.size() == 1 ? " step" : " steps");
}

std::uint16_t RegisterOf(SetTarget target) {
    return target == SetTarget::Baud     ? reg::kBaud
           : target == SetTarget::Parity ? reg::kParity
                                         : reg::kAddress;
}

// Asked before any write when the line in use leaves some of the last steps unheard: even
// with --yes, as the meter is then left at a place nobody chose; --force goes ahead unasked.
std::optional<int> AskBeforeReset(const CliOptions& o, const MeterSession& session,
                                  const LinePlace& from) {
    const std::string question = "Reset " + MeterAt(session, from.address) +
                                 " to its factory settings (wiring 0, energy totals cleared, "
                                 "address 1, 9600 baud, no parity)";
    const std::vector<SetTarget> unheard = FactoryStepsUnheard(from);
    if (unheard.empty()) {
        return o.force ? std::nullopt : ConfirmOrStop(o, question + "?");
    }
    Note("the line is at " + LineText(from.baud, from.parity) + ": once the meter has taken " +
         (from.baud != kFactoryPlace.baud ? "9600 baud" : "no parity") + " it will not hear the " +
         StepNames(unheard) + ", and will be left at " + FactoryInitEnd(from).Text());
    Note("at 9600,N,8,2 every step is confirmed; to move it there first:");
    std::vector<PlacedSetting> moves = StepsToFactory(from);
    moves.erase(std::remove_if(
                    moves.begin(), moves.end(),
                    [](const PlacedSetting& m) { return m.setting.target == SetTarget::Address; }),
                moves.end());
    for (const PlacedSetting& move : moves) {
        CommandLine(MeterctlCommand(
            session.Device(), move.at.address, move.at.baud, move.at.parity,
            std::string("set ") + SettingKey(move.setting.target) + " " + ValueText(move.setting)));
    }
    CommandLine(MeterctlCommand(session.Device(), from.address, kFactoryPlace.baud,
                                kFactoryPlace.parity, "factory-init"));
    if (o.force) {
        return std::nullopt;
    }
    const std::optional<bool> yes = AskOnTerminal(question + " all the same?");
    if (!yes) {
        Note("not on a terminal: give --force to reset it at this line all the same");
        return kExitUsage;
    }
    if (!*yes) {
        Note("nothing done");
        return kExitFailed;
    }
    return std::nullopt;
}

// The meter answers at `at`, not at the factory place: which steps did not take there, and
// the commands that read it and finish the job.
void ReportFoundElsewhere(const MeterSession& session, const LinePlace& at,
                          const std::vector<std::uint16_t>& confirmed,
                          const meter::SettingsBlock& before, const meter::SettingsBlock& now) {
    const std::vector<PlacedSetting> rest = StepsToFactory(at);
    std::vector<SetTarget> unheard;
    std::vector<SetTarget> untaken;
    for (const PlacedSetting& step : rest) {
        const bool heard = std::find(confirmed.begin(), confirmed.end(),
                                     RegisterOf(step.setting.target)) != confirmed.end();
        (heard ? untaken : unheard).push_back(step.setting.target);
    }
    std::string why;
    if (!unheard.empty()) {
        why = "the " + StepNames(unheard) + " went unheard";
    }
    if (!untaken.empty()) {
        why += (why.empty() ? "the " : "; the ") + StepNames(untaken) +
               (untaken.size() == 1 ? " was" : " were") + " confirmed but did not take";
    }
    // PT and CT are not among the steps: other ratios point at another meter on the line.
    const bool same = before.pt == now.pt && before.ct == now.ct;
    Note(std::string(same ? "the meter" : "a meter") + " answers at " + at.Text() + ": " + why +
         (same ? "" : " (its PT and CT are not those of the meter before: it may be another)"));
    Note("to read it there:");
    CommandLine(MeterctlCommand(session.Device(), at.address, at.baud, at.parity, "read"));
    Note("to finish the factory settings:");
    for (const PlacedSetting& step : rest) {
        CommandLine(MeterctlCommand(
            session.Device(), step.at.address, step.at.baud, step.at.parity,
            std::string("set ") + SettingKey(step.setting.target) + " " + ValueText(step.setting)));
    }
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
    const auto step = [&](std::size_t i) {
        return record.WriteSingle(session, o.address, steps[i].reg, steps[i].value, o.Timeout(),
                                  {journal_kind::kClearEnergy, {}, static_cast<int>(i) + 1, count});
    };
    // Once the guard is open it is closed again, whatever else failed or asked to stop.
    const auto closeGuard = [&] { step(steps.size() - 1); };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (StopAsked()) {
            if (i == 0) {
                Note(std::string("clear-energy stopped by ") + StopWords() +
                     ": nothing was written");
                return StopStatus();
            }
            closeGuard();
            Note(std::string("clear-energy stopped by ") + StopWords() + " after " +
                 StepOfText(i - 1, steps.size(), steps[i - 1]) +
                 "; the guard is closed again; meterctl read shows what the totals hold");
            record.Settled(SettingsAfter(o, session, o.address));
            return StopStatus();
        }
        const ExchangeOutcome write = step(i);
        if (write.portError) {
            Note(PortErrorWords(*write.portError));
            return kExitPort;
        }
        if (!write.ok) {
            Note("the meter did not confirm " + StepText(i, steps[i]) + ": " +
                 ReasonWords(write.verdict));
            if (i > 0 && i + 1 < steps.size()) {
                closeGuard();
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
    const LinePlace from{o.address, session.Baud(), session.Parity()};
    if (const std::optional<int> stop = AskBeforeReset(o, session, from)) {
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
    std::vector<std::uint16_t> confirmed;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (StopAsked()) {
            const bool moved =
                std::any_of(steps.begin(), steps.begin() + static_cast<long>(i), MovesTheMeter);
            Note(std::string("factory-init stopped by ") + StopWords() +
                 (i == 0 ? std::string(": nothing was written")
                         : " after " + StepOfText(i - 1, steps.size(), steps[i - 1]) +
                               "; the steps after it were not written") +
                 (moved ? "; the meter may answer elsewhere now: meterctl scan --first --bauds all "
                          "--parities all finds it"
                        : ""));
            if (i > 0) {
                record.Settled(moved ? std::nullopt : SettingsAfter(o, session, o.address));
            }
            return StopStatus();
        }
        const ExchangeOutcome write =
            record.WriteSingle(session, o.address, steps[i].reg, steps[i].value, o.Timeout(),
                               {journal_kind::kFactoryInit, {}, static_cast<int>(i) + 1, count});
        if (write.portError) {
            Note(PortErrorWords(*write.portError));
            return kExitPort;
        }
        if (write.ok) {
            confirmed.push_back(steps[i].reg);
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
    const std::vector<LinePlace> places = FactoryInitPlaces(from);
    for (std::size_t i = 0; i < places.size(); ++i) {
        std::optional<PortError> portError;
        const ExchangeOutcome found =
            ReadSettingsAt(o, session, places[i], i == 0 ? o.Retries() : 0, &portError);
        if (portError) {
            Note(PortErrorWords(*portError));
            return kExitPort;
        }
        if (!found.ok) {
            if (i == 0) {
                Note("no meter answers at " + kFactoryPlace.Text() + " (" +
                     ReasonWords(found.verdict) + ")" +
                     (places.size() > 1 ? "; looking where the steps may have left it" : ""));
            }
            continue;
        }
        const meter::SettingsBlock settings = meter::ParseSettingsBlock(found.Data());
        record.Settled(settings);
        if (i == 0) {
            Out("Factory settings in place; " + MeterAt(session, kFactoryPlace.address) +
                " holds\n" + SettingsTable(settings));
            return kExitOk;
        }
        ReportFoundElsewhere(session, places[i], confirmed, *before, settings);
        return kExitFailed;
    }
    std::string tried;
    for (const LinePlace& place : places) {
        tried += (tried.empty() ? "" : "; ") + place.Text();
    }
    Note("the meter answers at none of: " + tried + "; to look everywhere: meterctl --port " +
         ShellWord(session.Device()) + " scan --first --bauds all --parities all");
    record.Settled(std::nullopt);
    return kExitFailed;
}

}  // namespace cli
