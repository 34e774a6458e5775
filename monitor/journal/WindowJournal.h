// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Journal.h"
#include "core/JournalReader.h"
#include "core/LineWorker.h"
#include "meter/Reading.h"
#include "monitor/LineClient.h"

// The window's record of its writes to the meter, for which it sends no frame of its own:
// a write's line carries the settings as the window knows them (the block polled last, with
// each write the meter confirmed since), and a follow-up line the first settings block
// polled after it, or that none came within kFollowUpTicks timer-1 ticks or before the
// window closed ("not confirmed by a poll").
//
// Every line is synced to the disk before the next, which can take tens of milliseconds on a
// busy disk or a memory stick: the lines go out on a thread of their own (inline for the
// tests on the virtual clock), so that neither the window nor its line waits for the disk
// and the frames of a sequence keep their spacing on the wire.
class WindowJournal : public QObject {
    Q_OBJECT
public:
    static constexpr int kFollowUpTicks = 3;

    WindowJournal(LineWorker::Mode mode, std::string path,
                  Journal::SyncFunction sync = Journal::DataSync);
    ~WindowJournal() override;

    // A write went out; its "before" is the settings as known, which a confirmed write then
    // changes; its follow-up waits for the polls after it.
    void Wrote(JournalWrite write);
    // A write whose settings before and after the caller read itself, of another meter than
    // the one polled (依次设置地址): written as it stands, the settings known left alone.
    void Recorded(JournalWrite write);
    // A timer-1 tick was shown, with the settings block it read, if it read one.
    void Polled(const std::optional<meter::SettingsBlock>& settings);
    // The window closes: the writes still waiting are not confirmed by a poll. Returns once
    // every line is on the disk; later writes are not recorded.
    void Close();
    // The file read on the journal's thread; `done` gets its contents on this one.
    void Read(std::function<void(JournalContents&)> done);

    // Writes whose follow-up is not written yet.
    int Waiting() const { return static_cast<int>(m_waiting.size()); }
    const std::string& Path() const { return m_path; }

signals:
    // A line went to the file (`error` 0) or did not (its errno); `tell` for the first
    // failure since the journal last worked, which is to be said once.
    void Appended(int error, bool tell);

private:
    struct Unconfirmed {
        std::shared_ptr<std::string> id;  // filled on the journal's thread by the append
        int ticks = 0;
    };
    void FollowUp(const Unconfirmed& write, const std::optional<meter::SettingsBlock>& after);
    void Put(std::function<Journal::Appended(Journal&)> line);

    std::string m_path;
    std::shared_ptr<Journal> m_journal;  // used by the journal's thread alone
    std::vector<Unconfirmed> m_waiting;
    std::optional<meter::SettingsBlock> m_known;
    bool m_closed = false;
    // Last, so it goes first: its thread ends before what its work refers to.
    LineClient m_disk;
};
