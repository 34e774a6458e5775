// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/session/MeterSession.h"
#include "core/Journal.h"
#include "meter/Reading.h"

namespace cli {

// The journal lines of one command's writes. Each write waits for the settings read after
// it and then goes to the journal with the settings before and after; a write followed by
// another without a read between them (a step of a fixed sequence) goes when the next one
// is sent. A journal that cannot be written is said once on stderr; the writes go on.
class CommandJournal {
public:
    // `before`: the settings read before the first write.
    CommandJournal(Journal& journal, std::optional<meter::SettingsBlock> before);
    ~CommandJournal();
    CommandJournal(const CommandJournal&) = delete;
    CommandJournal& operator=(const CommandJournal&) = delete;

    // The write the session has just sent to `address`, at the session's line.
    void Sent(const MeterSession& session, std::uint8_t address, const ExchangeOutcome& write,
              const std::string& kind, JournalValue value, int step = 0, int steps = 0);
    // The settings read after the write just sent (nullopt: none came); they are also the
    // "before" of the next write.
    void Settled(const std::optional<meter::SettingsBlock>& after);

private:
    void Put(JournalWrite write);

    Journal& m_journal;
    std::optional<meter::SettingsBlock> m_before;
    // A fixed sequence's steps all carry the settings from before its first step.
    std::optional<JournalWrite> m_held;
};

}  // namespace cli
