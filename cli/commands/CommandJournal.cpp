// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/CommandJournal.h"

#include <cstring>
#include <utility>

#include "cli/commands/CommandSupport.h"
#include "cli/texts/CliText.h"
#include "words/ReasonWords.h"

namespace cli {

CommandJournal::CommandJournal(Journal& journal, std::optional<meter::SettingsBlock> before)
    : m_journal(journal), m_before(std::move(before)) {}

CommandJournal::~CommandJournal() {
    if (m_held) {
        Put(std::move(*m_held));
    }
}

void CommandJournal::Sent(const MeterSession& session, std::uint8_t address,
                          const ExchangeOutcome& write, const std::string& kind, JournalValue value,
                          int step, int steps) {
    if (m_held) {
        Put(std::move(*m_held));
        m_held.reset();
    }
    JournalWrite line;
    line.time = write.sentAt;
    line.port = session.Device();
    line.line = LineText(session.Baud(), session.Parity());
    line.address = address;
    line.kind = kind;
    line.value = std::move(value);
    line.step = step;
    line.steps = steps;
    line.frame = write.request;
    line.confirmed = write.ok;
    line.reason = ReasonKey(write.verdict.reason);
    if (write.verdict.reason == FailureReason::Exception) {
        line.exceptionCode = write.verdict.exceptionCode;
    }
    line.before = m_before;
    m_held = std::move(line);
}

void CommandJournal::Settled(const std::optional<meter::SettingsBlock>& after) {
    if (m_held) {
        m_held->after = after;
        Put(std::move(*m_held));
        m_held.reset();
    }
    if (after) {
        m_before = after;
    }
}

void CommandJournal::Put(JournalWrite write) {
    const Journal::Appended appended = m_journal.Append(write);
    if (appended.tell) {
        Note("the journal " +
             (m_journal.Path().empty() ? std::string("(no home folder)") : m_journal.Path()) +
             " cannot be written (" + std::strerror(appended.error) +
             "); the writes to the meter go ahead without a record (make its folder "
             "writable, or set XDG_DATA_HOME to a folder that is)");
    }
}

}  // namespace cli
