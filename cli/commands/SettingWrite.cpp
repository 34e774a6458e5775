// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/SettingWrite.h"

#include "cli/commands/CommandSupport.h"
#include "cli/texts/CliText.h"
#include "core/Journal.h"
#include "core/ReadingFields.h"
#include "meter/MeterMap.h"
#include "words/ReasonWords.h"

namespace cli {

namespace {

std::uint16_t Word(unsigned value) {
    return static_cast<std::uint16_t>(value);
}

// The register and the code a setting is written as.
std::uint16_t Register(SetTarget target) {
    switch (target) {
        case SetTarget::Pt:
            return reg::kPt;
        case SetTarget::Ct:
            return reg::kCt;
        case SetTarget::Wiring:
            return reg::kWiring;
        case SetTarget::Address:
            return reg::kAddress;
        case SetTarget::Baud:
            return reg::kBaud;
        case SetTarget::Parity:
            return reg::kParity;
        case SetTarget::Accuracy:
            return reg::kAccuracy;
    }
    return 0;
}

std::uint16_t Code(const Setting& s) {
    switch (s.target) {
        case SetTarget::Baud:
            return meter::BaudCode(static_cast<int>(s.value)).value_or(0);
        case SetTarget::Parity:
            return meter::ParityCode(static_cast<int>(s.value)).value_or(0);
        default:
            return Word(s.value);
    }
}

JournalValue JournalValueOf(const Setting& s) {
    switch (s.target) {
        case SetTarget::Parity:
            return {ParityName(static_cast<int>(s.value)), false};
        case SetTarget::Accuracy:
            return {AccuracyClass(static_cast<std::uint8_t>(s.value)), false};
        default:
            return {std::to_string(s.value), true};
    }
}

ExchangeOutcome Send(const CliOptions& o, MeterSession& session, CommandJournal& journal,
                     std::uint8_t address, const Setting& s) {
    const CommandJournal::Asked asked{SettingKey(s.target), JournalValueOf(s)};
    if (s.target == SetTarget::Pt || s.target == SetTarget::Ct) {
        return journal.WriteRatio(session, address, Register(s.target), Word(s.value), o.Timeout(),
                                  asked);
    }
    return journal.WriteSingle(session, address, Register(s.target), Code(s), o.Timeout(), asked);
}

// "the new address 9, 9600,N,8,2", or for a move of the line "the new line settings
// 4800,N,8,2 (address 1)": the words name what moved.
std::string MovedPlace(const char* age, const LinePlace& place, SetTarget target) {
    if (target == SetTarget::Address) {
        return std::string("the ") + age + " " + place.Text();
    }
    return std::string("the ") + age + " line settings " + LineText(place.baud, place.parity) +
           " (address " + std::to_string(place.address) + ")";
}

// The meter's confirmation said it took the write, the read after it says it did not.
std::string ConfirmedNotHeld(SetTarget target) {
    return "the meter confirmed the " + SettingWords(target) + " but does not hold it";
}

}  // namespace

bool ConfirmedButNotHeld(const WriteProof& proof) {
    return proof.write.ok && (proof.outcome == WriteProof::Outcome::NotHeld ||
                              proof.outcome == WriteProof::Outcome::NotTaken);
}

ExchangeOutcome ReadSettingsAt(const CliOptions& o, MeterSession& session, const LinePlace& place,
                               int retries, std::optional<PortError>* portError) {
    if (place.baud != session.Baud() || place.parity != session.Parity()) {
        if ((*portError = session.SetLine(place.baud, place.parity))) {
            ExchangeOutcome none;
            none.verdict = {FailureReason::PortError};
            none.portError = *portError;
            return none;
        }
    }
    ExchangeOutcome read = ReadSettings(session, o, place.address, retries);
    *portError = read.portError;
    return read;
}

std::string LinePlace::Text() const {
    return "address " + std::to_string(address) + ", " + LineText(baud, parity);
}

std::string SettingWords(SetTarget target) {
    switch (target) {
        case SetTarget::Pt:
            return "PT";
        case SetTarget::Ct:
            return "CT";
        case SetTarget::Wiring:
            return "wiring";
        case SetTarget::Address:
            return "address";
        case SetTarget::Baud:
            return "baud rate";
        case SetTarget::Parity:
            return "parity";
        case SetTarget::Accuracy:
            return "accuracy class";
    }
    return "setting";
}

// The journal's kind of a write is meterctl's word for it (set pt, set baud, ...).
const char* SettingKey(SetTarget target) {
    switch (target) {
        case SetTarget::Pt:
            return journal_kind::kPt;
        case SetTarget::Ct:
            return journal_kind::kCt;
        case SetTarget::Wiring:
            return journal_kind::kWiring;
        case SetTarget::Address:
            return journal_kind::kAddress;
        case SetTarget::Baud:
            return journal_kind::kBaud;
        case SetTarget::Parity:
            return journal_kind::kParity;
        case SetTarget::Accuracy:
            return journal_kind::kAccuracy;
    }
    return "";
}

std::string ValueText(const Setting& s) {
    switch (s.target) {
        case SetTarget::Wiring:
            return std::to_string(s.value) + " (" + WiringName(static_cast<std::uint8_t>(s.value)) +
                   ")";
        case SetTarget::Parity:
        case SetTarget::Accuracy:
            return JournalValueOf(s).text;
        default:
            return std::to_string(s.value);
    }
}

std::string HeldText(const meter::SettingsBlock& settings, SetTarget target) {
    switch (target) {
        case SetTarget::Pt:
            return std::to_string(settings.pt);
        case SetTarget::Ct:
            return std::to_string(settings.ct);
        case SetTarget::Wiring:
            return ValueText({target, settings.wiring});
        case SetTarget::Address:
            return std::to_string(settings.address);
        case SetTarget::Baud: {
            const std::optional<int> baud = meter::BaudOfCode(settings.baudCode);
            return baud ? std::to_string(*baud) : "code " + std::to_string(settings.baudCode);
        }
        case SetTarget::Parity: {
            const std::optional<int> parity = meter::ParityOfCode(settings.parityCode);
            return parity ? ParityName(*parity) : "code " + std::to_string(settings.parityCode);
        }
        case SetTarget::Accuracy:
            return AccuracyClass(settings.accuracy);
    }
    return "";
}

bool Holds(const meter::SettingsBlock& settings, const Setting& s) {
    switch (s.target) {
        case SetTarget::Pt:
            return settings.pt == s.value;
        case SetTarget::Ct:
            return settings.ct == s.value;
        case SetTarget::Wiring:
            return settings.wiring == s.value;
        case SetTarget::Address:
            return settings.address == s.value;
        case SetTarget::Baud:
            return settings.baudCode == Code(s);
        case SetTarget::Parity:
            return settings.parityCode == Code(s);
        case SetTarget::Accuracy:
            return (settings.accuracy == 0) == (s.value == 0);
    }
    return false;
}

bool Moves(SetTarget target) {
    return target == SetTarget::Address || target == SetTarget::Baud || target == SetTarget::Parity;
}

LinePlace PlaceAfter(const LinePlace& place, const Setting& s) {
    LinePlace next = place;
    switch (s.target) {
        case SetTarget::Address:
            next.address = static_cast<std::uint8_t>(s.value);
            break;
        case SetTarget::Baud:
            next.baud = static_cast<int>(s.value);
            break;
        case SetTarget::Parity:
            next.parity = static_cast<int>(s.value);
            break;
        default:
            break;
    }
    return next;
}

WriteProof WriteSetting(const CliOptions& o, MeterSession& session, const LinePlace& place,
                        const Setting& setting, CommandJournal& journal) {
    WriteProof proof;
    proof.at = place;
    proof.write = Send(o, session, journal, place.address, setting);
    const std::string what = SettingWords(setting.target);
    // A gateway that closed the connection after the request went out leaves the write in
    // doubt: it is never sent again, but a read on a new connection tells whether it took.
    const bool inDoubt = proof.write.portError && proof.write.portError->requestInDoubt;
    if (inDoubt) {
        Note("the gateway closed the connection after the " + what +
             " went out, so it may or may not have reached the meter; connecting again to read "
             "the settings, without writing again");
        const std::string device = session.Device();
        if (std::optional<PortError> reopened =
                session.Open(device, session.Baud(), session.Parity())) {
            proof.write.portError = std::move(reopened);
        } else {
            proof.write.portError.reset();
        }
    }
    if (proof.write.portError) {
        journal.Settled(std::nullopt);
        proof.outcome = WriteProof::Outcome::PortError;
        proof.portError = proof.write.portError;
        return proof;
    }
    const bool refused = proof.write.verdict.reason == FailureReason::Exception;
    const bool moves = Moves(setting.target) && !refused;
    if (!proof.write.ok && !refused && !inDoubt) {
        Note("the meter did not confirm the " + what + " (" + ReasonWords(proof.write.verdict) +
             (moves ? "); looking for it, without writing again"
                    : "); reading the settings to see whether it took"));
    }
    const LinePlace next = moves ? PlaceAfter(place, setting) : place;
    const int retries = proof.write.ok || !moves ? o.Retries() : 0;
    proof.read = ReadSettingsAt(o, session, next, retries, &proof.portError);
    proof.at = next;
    if (!proof.read.ok && moves && !proof.portError) {
        const ExchangeOutcome atNew = proof.read;
        proof.read = ReadSettingsAt(o, session, place, 0, &proof.portError);
        if (proof.read.ok) {
            proof.at = place;
        } else if (!proof.portError) {
            proof.read = atNew;
        }
    }
    if (proof.read.ok) {
        proof.after = meter::ParseSettingsBlock(proof.read.Data());
    }
    journal.Settled(proof.after);
    if (proof.portError) {
        proof.outcome = WriteProof::Outcome::PortError;
    } else if (refused) {
        proof.outcome = WriteProof::Outcome::Refused;
    } else if (!proof.after) {
        proof.outcome = moves ? WriteProof::Outcome::Lost : WriteProof::Outcome::Unread;
    } else if (proof.at != next) {
        proof.outcome = WriteProof::Outcome::NotTaken;
    } else if (!Holds(*proof.after, setting)) {
        proof.outcome = WriteProof::Outcome::NotHeld;
    } else {
        proof.outcome = WriteProof::Outcome::Took;
        if (!proof.write.ok) {
            Note(moves ? "the meter answers at " + MovedPlace("new", next, setting.target) +
                             ": it took the change, only its confirmation was lost"
                       : "the meter holds the new " + what +
                             ": it took the change, only its confirmation was lost");
        }
    }
    return proof;
}

std::string ProofFailure(const WriteProof& proof, const Setting& setting, const LinePlace& from) {
    const std::string what = SettingWords(setting.target);
    const LinePlace next = PlaceAfter(from, setting);
    const std::string unconfirmed =
        "the meter did not confirm the " + what + " (" + ReasonWords(proof.write.verdict) + ")";
    switch (proof.outcome) {
        case WriteProof::Outcome::Refused:
            return "the meter refused the " + what + ": " + ReasonWords(proof.write.verdict);
        case WriteProof::Outcome::NotHeld:
            if (Moves(setting.target)) {
                return "a meter answers at " + next.Text() + " but does not hold the new setting";
            }
            return (proof.write.ok ? ConfirmedNotHeld(setting.target)
                                   : unconfirmed +
                                         " and does not hold it: the change was not "
                                         "taken") +
                   " (it holds " + HeldText(*proof.after, setting.target) + ")";
        case WriteProof::Outcome::NotTaken:
            return (proof.write.ok ? ConfirmedNotHeld(setting.target) + ": it still answers at "
                                   : "the meter still answers at ") +
                   MovedPlace("old", from, setting.target) +
                   (proof.write.ok ? "" : ": the change was not taken");
        case WriteProof::Outcome::Unread:
            return proof.write.ok
                       ? "the meter confirmed the " + what + ", but reading it back failed"
                       : unconfirmed + ", and reading the settings after it failed";
        case WriteProof::Outcome::Lost:
            return "the meter answers neither at " + MovedPlace("new", next, setting.target) +
                   " nor at " + MovedPlace("old", from, setting.target) +
                   "; meterctl scan --first --bauds all --parities all finds it";
        case WriteProof::Outcome::Took:
        case WriteProof::Outcome::PortError:
            break;
    }
    return {};
}

}  // namespace cli
