// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/commands/CommandJournal.h"
#include "cli/options/CliOptions.h"
#include "cli/session/MeterSession.h"
#include "meter/Reading.h"

namespace cli {

// One setting written and proved by the settings read where the meter should then answer,
// for set, accuracy and apply.

// Where the meter talks: its address and the line settings.
struct LinePlace {
    std::uint8_t address = 1;
    int baud = 9600;
    int parity = 0;

    // "address 1, 9600,N,8,2"
    std::string Text() const;
    bool operator==(const LinePlace&) const = default;
};

// A settings read at `place`, the session moved to its line first; *portError names a port
// that failed there.
ExchangeOutcome ReadSettingsAt(const CliOptions& o, MeterSession& session, const LinePlace& place,
                               int retries, std::optional<PortError>* portError);

// The ratio, wiring code, address, baud rate, parity index or accuracy flag to write.
struct Setting {
    SetTarget target = SetTarget::Pt;
    unsigned value = 0;
};

// "PT", "CT", "wiring", "address", "baud rate", "parity", "accuracy class".
std::string SettingWords(SetTarget target);
// "pt", "ct", "wiring", "address", "baud", "parity", "accuracy": the journal's kinds, the
// job's keys.
const char* SettingKey(SetTarget target);
// The value as meterctl prints it: "100", "4 (1p3w)", "19200", "even", "0.2".
std::string ValueText(const Setting& setting);
// What the settings block holds of that setting, in the same words.
std::string HeldText(const meter::SettingsBlock& settings, SetTarget target);
bool Holds(const meter::SettingsBlock& settings, const Setting& setting);
// Address, baud rate and parity move the meter: it answers elsewhere once it has taken them.
bool Moves(SetTarget target);
LinePlace PlaceAfter(const LinePlace& place, const Setting& setting);

struct WriteProof {
    enum class Outcome {
        Took,       // the settings read where the meter should answer hold the setting
        Refused,    // the meter answered the write with an exception
        NotHeld,    // the meter answers there, but does not hold the setting
        NotTaken,   // a move: the meter still answers at the old place
        Unread,     // not a move: the settings could not be read after the write
        Lost,       // a move: the meter answers neither at the new nor at the old place
        PortError,  // the port failed; the session may be closed
    };
    Outcome outcome = Outcome::Lost;
    ExchangeOutcome write;
    ExchangeOutcome read;  // the last settings read after the write
    std::optional<meter::SettingsBlock> after;
    LinePlace at;  // where the meter answered the last read (the session's line is there)
    std::optional<PortError> portError;
};

// Sends the setting once at `place` (the session at its line), then reads the settings where
// the meter should answer; a move without that proof is looked for at the old place too,
// without writing again. The session is left at the line of `at`. The write goes to the
// journal with the settings before and after it. Notes on stderr when the confirmation was
// lost.
WriteProof WriteSetting(const CliOptions& o, MeterSession& session, const LinePlace& place,
                        const Setting& setting, CommandJournal& journal);

// The meter confirmed the write, and the settings read after it show it kept what it held
// (or, for a move, it still answers where it did).
bool ConfirmedButNotHeld(const WriteProof& proof);

// Why the setting did not take, in one line, for every outcome but Took and PortError (an
// Unread proof also has its read to report).
std::string ProofFailure(const WriteProof& proof, const Setting& setting, const LinePlace& from);

}  // namespace cli
