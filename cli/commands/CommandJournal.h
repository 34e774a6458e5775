// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/session/MeterSession.h"
#include "core/Journal.h"
#include "meter/Reading.h"

namespace cli {

// The writes of one command and their journal lines: every command that writes to a meter
// sends through here.
//
// Before each frame goes out its intent is journaled and synced; after the exchange the
// write waits for the settings read after it and then goes to the journal with the settings
// before and after, naming its intent. A write followed by another without a read between
// them (a step of a fixed sequence) goes before the next one's intent. So a process killed
// at any moment leaves each frame it sent journaled, as a write or as an intent whose result
// is unknown. A journal that cannot be written is said once on stderr; the writes go on.
//
// From its making on, Ctrl-C and SIGTERM no longer end the process: they ask the command to
// stop (StopAsked()) once the write in flight has its read-back and its line, which the
// command checks before each next write; a second one ends the process at once.
class CommandJournal {
public:
    // `before`: the settings read before the first write.
    CommandJournal(Journal& journal, std::optional<meter::SettingsBlock> before);
    ~CommandJournal();
    CommandJournal(const CommandJournal&) = delete;
    CommandJournal& operator=(const CommandJournal&) = delete;

    // What a write asks, in the journal's words.
    struct Asked {
        std::string kind;
        JournalValue value = {};
        int step = 0;  // of a fixed sequence, 1..steps; 0 and 0 for a write of its own
        int steps = 0;
    };

    // A single register (0x06), or a ratio in two (0x10), to `address` at the session's line,
    // sent once.
    ExchangeOutcome WriteSingle(MeterSession& session, std::uint8_t address, std::uint16_t reg,
                                std::uint16_t value, std::uint32_t timeoutMs, const Asked& asked);
    ExchangeOutcome WriteRatio(MeterSession& session, std::uint8_t address, std::uint16_t reg,
                               std::uint16_t ratio, std::uint32_t timeoutMs, const Asked& asked);
    // Another meter from here on (assign): `before` is its settings read before its first
    // write.
    void NextMeter(std::optional<meter::SettingsBlock> before);
    // The settings read after the write just sent (nullopt: none came); they are also the
    // "before" of the next write.
    void Settled(const std::optional<meter::SettingsBlock>& after);

private:
    template <typename Send>
    ExchangeOutcome Write(const MeterSession& session, std::uint8_t address, const Asked& asked,
                          const Send& send);
    void Put(JournalWrite write);
    void Tell(const Journal::Appended& appended);

    Journal& m_journal;
    std::optional<meter::SettingsBlock> m_before;
    // A fixed sequence's steps all carry the settings from before its first step.
    std::optional<JournalWrite> m_held;
};

}  // namespace cli
