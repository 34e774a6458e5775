// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/journal/WindowJournal.h"

#include <chrono>
#include <utility>

WindowJournal::WindowJournal(LineWorker::Mode mode, std::string path, Journal::SyncFunction sync)
    : m_path(path),
      m_journal(std::make_shared<Journal>(std::move(path), "metermonitor", std::move(sync))),
      m_disk(mode) {}

WindowJournal::~WindowJournal() {
    Close();
}

void WindowJournal::Wrote(JournalWrite write) {
    if (m_closed) {
        return;
    }
    write.before = m_known;
    if (write.confirmed && m_known) {
        m_known = meter::SettingsAfterWrite(*m_known, write.frame);
    }
    auto id = std::make_shared<std::string>();
    Put([write, id](Journal& journal) {
        Journal::Appended appended = journal.Append(write);
        *id = appended.id;
        return appended;
    });
    m_waiting.push_back({std::move(id), 0});
}

void WindowJournal::Recorded(JournalWrite write) {
    if (m_closed) {
        return;
    }
    Put([write](Journal& journal) { return journal.Append(write); });
}

void WindowJournal::Polled(const std::optional<meter::SettingsBlock>& settings) {
    if (settings) {
        m_known = settings;
    }
    std::vector<Unconfirmed> still;
    for (Unconfirmed& write : m_waiting) {
        if (settings) {
            FollowUp(write, settings);
        } else if (++write.ticks >= kFollowUpTicks) {
            FollowUp(write, std::nullopt);
        } else {
            still.push_back(write);
        }
    }
    m_waiting = std::move(still);
}

void WindowJournal::Close() {
    if (m_closed) {
        return;
    }
    // Nothing is told from here on: whoever listens may be going too.
    m_closed = true;
    for (const Unconfirmed& write : m_waiting) {
        FollowUp(write, std::nullopt);
    }
    m_waiting.clear();
    m_disk.Drain();
}

void WindowJournal::Read(std::function<void(JournalContents&)> done) {
    m_disk.Submit<JournalContents>([path = m_path] { return ReadJournal(path); }, std::move(done));
}

void WindowJournal::FollowUp(const Unconfirmed& write,
                             const std::optional<meter::SettingsBlock>& after) {
    const JournalFollowUp followUp{std::chrono::system_clock::now(), after};
    // The write's own line went before on the same thread: its id is there by now.
    Put([id = write.id, followUp](Journal& journal) {
        return journal.AppendFollowUp(*id, followUp);
    });
}

void WindowJournal::Put(std::function<Journal::Appended(Journal&)> line) {
    m_disk.Submit<Journal::Appended>(
        [journal = m_journal, line = std::move(line)] { return line(*journal); },
        [this](Journal::Appended& appended) {
            if (!m_closed) {
                emit Appended(appended.error, appended.tell);
            }
        });
}
