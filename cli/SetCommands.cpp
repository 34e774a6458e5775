// SPDX-License-Identifier: GPL-3.0-or-later
// set and accuracy: one write with the window's frame, then the settings block read back.

#include <functional>

#include "cli/CliText.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/MeterReading.h"
#include "meter/MeterCommands.h"
#include "meter/MeterMap.h"

namespace cli {

namespace {

// Where the meter talks: its address and the line settings.
struct LinePlace {
    std::uint8_t address;
    int baud;
    int parity;

    std::string Text() const {
        return "address " + std::to_string(address) + ", " + LineText(baud, parity);
    }
};

using Holds = std::function<bool(const meter::SettingsBlock&)>;

// The settings read after a confirmed write: prints what the meter holds.
int ShowHeld(const CliOptions& o, MeterSession& session, const std::string& what,
             const Holds& holds) {
    const ExchangeOutcome back = ReadSettings(session, o, o.address, o.Retries());
    if (!back.ok) {
        Note("the meter confirmed the " + what + ", but reading it back failed:");
        return ReportFailure(session, o.address, "the settings read", back);
    }
    const meter::SettingsBlock settings = meter::ParseSettingsBlock(back.Data());
    Out(MeterAt(session, o.address) + " now holds\n" + SettingsTable(settings));
    if (!holds(settings)) {
        Note("the meter confirmed the " + what + ", but does not hold it");
        return kExitFailed;
    }
    return kExitOk;
}

// One settings read at a place, the session left at that place's line settings.
std::optional<meter::SettingsBlock> AnswersAt(const CliOptions& o, MeterSession& session,
                                              const LinePlace& place, int retries,
                                              std::optional<PortError>* portError) {
    if (place.baud != session.Baud() || place.parity != session.Parity()) {
        if ((*portError = session.SetLine(place.baud, place.parity))) {
            return std::nullopt;
        }
    }
    const ExchangeOutcome read = ReadSettings(session, o, place.address, retries);
    *portError = read.portError;
    if (!read.ok) {
        return std::nullopt;
    }
    return meter::ParseSettingsBlock(read.Data());
}

// A write that moves the meter to another address or line setting. It goes out once, at the
// old place; the proof is a settings read at the new one. Without the proof, one read at the
// new and one at the old place tell where the meter is.
int Move(const CliOptions& o, MeterSession& session, const std::string& what, std::uint16_t reg,
         std::uint16_t code, const LinePlace& next, const Holds& holds) {
    const LinePlace old{o.address, session.Baud(), session.Parity()};
    const ExchangeOutcome write = session.WriteSingle(old.address, reg, code, o.Timeout());
    if (write.portError) {
        Note(PortErrorText(*write.portError, MeterctlPortWords));
        return kExitPort;
    }
    if (write.verdict.reason == FailureReason::Exception) {
        Note("the meter refused the " + what + ": " + ReasonWords(write.verdict));
        return kExitFailed;
    }
    if (!write.ok) {
        Note("the meter did not confirm the " + what + " (" + ReasonWords(write.verdict) +
             "); looking for it, without writing again");
    }
    std::optional<PortError> portError;
    const std::optional<meter::SettingsBlock> atNew =
        AnswersAt(o, session, next, write.ok ? o.Retries() : 0, &portError);
    if (portError) {
        Note(PortErrorText(*portError, MeterctlPortWords));
        return kExitPort;
    }
    if (atNew && holds(*atNew)) {
        if (!write.ok) {
            Note("the meter answers at the new " + next.Text() +
                 ": it took the change, only its confirmation was lost");
        }
        Out(MeterAt(session, next.address) + " now holds\n" + SettingsTable(*atNew));
        return kExitOk;
    }
    const std::optional<meter::SettingsBlock> atOld = AnswersAt(o, session, old, 0, &portError);
    if (portError) {
        Note(PortErrorText(*portError, MeterctlPortWords));
        return kExitPort;
    }
    if (atNew) {
        Note("a meter answers at " + next.Text() + " but does not hold the new setting");
    } else if (atOld) {
        Note("the meter still answers at the old " + old.Text() + ": the change was not taken");
    } else {
        Note("the meter answers neither at the new " + next.Text() + " nor at the old " +
             old.Text() + "; meterctl scan --bauds all --parities all finds it");
    }
    return kExitFailed;
}

int Write(const CliOptions& o, MeterSession& session, const std::string& what,
          const ExchangeOutcome& write, const Holds& holds) {
    if (!write.ok) {
        if (write.portError) {
            Note(PortErrorText(*write.portError, MeterctlPortWords));
            return kExitPort;
        }
        Note("the meter did not confirm the " + what + ": " + ReasonWords(write.verdict));
        return kExitFailed;
    }
    return ShowHeld(o, session, what, holds);
}

}  // namespace

int RunSet(const CliOptions& o, MeterSession& session) {
    const unsigned value = o.value;
    const auto word = static_cast<std::uint16_t>(value);
    switch (o.target) {
        case SetTarget::Pt:
            return Write(o, session, "PT",
                         session.WriteRatio(o.address, reg::kPt, word, o.Timeout()),
                         [&](const meter::SettingsBlock& s) { return s.pt == value; });
        case SetTarget::Ct:
            return Write(o, session, "CT",
                         session.WriteRatio(o.address, reg::kCt, word, o.Timeout()),
                         [&](const meter::SettingsBlock& s) { return s.ct == value; });
        case SetTarget::Wiring:
            return Write(o, session, "wiring",
                         session.WriteSingle(o.address, reg::kWiring, word, o.Timeout()),
                         [&](const meter::SettingsBlock& s) { return s.wiring == value; });
        case SetTarget::Address: {
            const LinePlace next{static_cast<std::uint8_t>(value), session.Baud(),
                                 session.Parity()};
            return Move(o, session, "address", reg::kAddress, word, next,
                        [&](const meter::SettingsBlock& s) { return s.address == value; });
        }
        case SetTarget::Baud: {
            const std::uint16_t code = meter::BaudCode(static_cast<int>(value)).value_or(0);
            const LinePlace next{o.address, static_cast<int>(value), session.Parity()};
            return Move(o, session, "baud rate", reg::kBaud, code, next,
                        [&](const meter::SettingsBlock& s) { return s.baudCode == code; });
        }
        case SetTarget::Parity: {
            const std::uint16_t code = meter::ParityCode(static_cast<int>(value)).value_or(0);
            const LinePlace next{o.address, session.Baud(), static_cast<int>(value)};
            return Move(o, session, "parity", reg::kParity, code, next,
                        [&](const meter::SettingsBlock& s) { return s.parityCode == code; });
        }
    }
    return kExitUsage;
}

int RunAccuracy(const CliOptions& o, MeterSession& session) {
    const ExchangeOutcome write =
        session.WriteSingle(o.address, reg::kAccuracy, o.accuracy, o.Timeout());
    return Write(o, session, "accuracy class", write, [&](const meter::SettingsBlock& s) {
        return (s.accuracy == 0) == (o.accuracy == 0);
    });
}

}  // namespace cli
