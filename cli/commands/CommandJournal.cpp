// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/CommandJournal.h"

#include <cstring>
#include <utility>

#include "cli/commands/CommandSupport.h"
#include "cli/session/StopSignal.h"
#include "cli/texts/CliText.h"
#include "words/ReasonWords.h"

namespace cli {

CommandJournal::CommandJournal(Journal& journal, std::optional<meter::SettingsBlock> before)
    : m_journal(journal), m_before(std::move(before)) {
    CatchStopSignals();
}

CommandJournal::~CommandJournal() {
    if (m_held) {
        Put(std::move(*m_held));
    }
}

template <typename Send>
ExchangeOutcome CommandJournal::Write(const MeterSession& session, std::uint8_t address,
                                      const Asked& asked, const Send& send) {
    if (m_held) {
        Put(std::move(*m_held));
        m_held.reset();
    }
    JournalWrite line;
    line.port = session.Device();
    line.line = LineText(session.Baud(), session.Parity());
    line.address = address;
    line.kind = asked.kind;
    line.value = asked.value;
    line.step = asked.step;
    line.steps = asked.steps;
    line.before = m_before;
    const ExchangeOutcome write = send([&](const std::vector<std::uint8_t>& request) {
        line.time = std::chrono::system_clock::now();
        line.frame = request;
        const Journal::Appended intent = m_journal.AppendIntent(line);
        Tell(intent);
        if (intent.error == 0) {
            line.intent = intent.id;
        }
    });
    line.time = write.sentAt;
    line.frame = write.request;
    line.confirmed = write.ok;
    line.reason = ReasonKey(write.verdict.reason);
    if (write.verdict.reason == FailureReason::Exception) {
        line.exceptionCode = write.verdict.exceptionCode;
    }
    m_held = std::move(line);
    return write;
}

ExchangeOutcome CommandJournal::WriteSingle(MeterSession& session, std::uint8_t address,
                                            std::uint16_t reg, std::uint16_t value,
                                            std::uint32_t timeoutMs, const Asked& asked) {
    return Write(session, address, asked, [&](const MeterSession::BeforeSend& before) {
        return session.WriteSingle(address, reg, value, timeoutMs, before);
    });
}

ExchangeOutcome CommandJournal::WriteRatio(MeterSession& session, std::uint8_t address,
                                           std::uint16_t reg, std::uint16_t ratio,
                                           std::uint32_t timeoutMs, const Asked& asked) {
    return Write(session, address, asked, [&](const MeterSession::BeforeSend& before) {
        return session.WriteRatio(address, reg, ratio, timeoutMs, before);
    });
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

void CommandJournal::NextMeter(std::optional<meter::SettingsBlock> before) {
    if (m_held) {
        Put(std::move(*m_held));
        m_held.reset();
    }
    m_before = std::move(before);
}

void CommandJournal::Put(JournalWrite write) {
    Tell(m_journal.Append(write));
}

void CommandJournal::Tell(const Journal::Appended& appended) {
    if (appended.tell) {
        Note("the journal " +
             (m_journal.Path().empty() ? std::string("(no home folder)") : m_journal.Path()) +
             " cannot be written (" + std::strerror(appended.error) +
             "); the writes to the meter go ahead without a record (make its folder "
             "writable, or set XDG_DATA_HOME to a folder that is)");
    }
}

}  // namespace cli
