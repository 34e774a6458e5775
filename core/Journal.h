// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "meter/Reading.h"

// The record of every write a program makes to a meter: one JSON line each, appended to
// $XDG_DATA_HOME/metermonitor/journal.jsonl and synced to the disk line by line, so that the
// customer can see what was set, when, and what the meter held afterwards. The window and
// meterctl append to the same file.
//
// A write is one line with the settings before it and, when they are known by then, after
// it. A program that learns the settings after a write only later (the window, from the next
// poll) appends a second line tied to the first by its id: the settings then, or that no
// settings block came to confirm it.
//
// meterctl also appends an intent line before each frame goes out (what it is about to send),
// synced before the frame leaves; the write's line names it. An intent no write line names
// is a frame that went out and whose end nobody saw (the process was killed): sent, result
// unknown.

// What was asked, as a number (written bare) or a word ("even", "0.2"); empty for none.
struct JournalValue {
    std::string text;
    bool number = false;
};

struct JournalWrite {
    std::chrono::system_clock::time_point time;  // when the request went out
    std::string port;                            // the device
    std::string line;                            // the host's line settings, "9600,N,8,2"
    int address = 0;                             // where the request was sent
    // What was asked: "pt", "ct", "wiring", "address", "baud", "parity", "accuracy",
    // "clear-energy", "factory-init".
    std::string kind;
    JournalValue value;
    // The write's place in a fixed sequence (clear-energy, factory-init), 1..steps; 0 and 0
    // for a write of its own.
    int step = 0;
    int steps = 0;
    std::vector<std::uint8_t> frame;             // the request as sent
    bool confirmed = false;                      // the meter's confirmation came
    std::string reason;                          // ReasonKey of why not; "" when confirmed
    int exceptionCode = 0;                       // the meter's exception code, when it refused
    std::optional<meter::SettingsBlock> before;  // the settings just before the write
    std::optional<meter::SettingsBlock> after;   // just after; nullopt: not read (yet)
    std::string intent;                          // the id of the intent line before it; "" none
};

// The kinds of JournalWrite.
namespace journal_kind {
inline constexpr const char* kPt = "pt";
inline constexpr const char* kCt = "ct";
inline constexpr const char* kWiring = "wiring";
inline constexpr const char* kAddress = "address";
inline constexpr const char* kBaud = "baud";
inline constexpr const char* kParity = "parity";
inline constexpr const char* kAccuracy = "accuracy";
inline constexpr const char* kClearEnergy = "clear-energy";
inline constexpr const char* kFactoryInit = "factory-init";
}  // namespace journal_kind

// The second line of a write whose "after" came later.
struct JournalFollowUp {
    std::chrono::system_clock::time_point time;
    // The settings that confirm the write; nullopt: no settings block came in the time
    // allowed ("not confirmed by a poll").
    std::optional<meter::SettingsBlock> after;
};

class Journal {
public:
    // Flushes a file's data to the device: 0, or -1 with errno set (fdatasync's contract).
    using SyncFunction = std::function<int(int fd)>;

    // `program` names the writer in every line: "metermonitor" or "meterctl". Nothing is
    // opened until the first line.
    Journal(std::string path, std::string program, SyncFunction sync = DataSync);

    struct Appended {
        std::string id;     // the line's id, for a follow-up; given even when not written
        int error = 0;      // 0, or the errno of why the line is not on the disk
        bool tell = false;  // the first failure since the journal last worked: say it, once
    };

    // Each line goes in one write with its line break, then the sync; the folder is made
    // when missing. A failure leaves the caller's write to the meter as it was: it is only
    // to be said.
    Appended Append(const JournalWrite& write);
    // The intent line of a write about to go out: its request and where it goes (time, port,
    // line, address, kind, value, sequence, frame) and the settings before it; the id goes
    // into the write's `intent`.
    Appended AppendIntent(const JournalWrite& write);
    Appended AppendFollowUp(const std::string& id, const JournalFollowUp& followUp);

    const std::string& Path() const { return m_path; }

    static int DataSync(int fd);

private:
    Appended Put(std::string id, const std::string& line);
    std::string NextId();

    std::string m_path;
    std::string m_program;
    SyncFunction m_sync;
    std::string m_idPrefix;
    long m_count = 0;
    bool m_failing = false;
};

// $XDG_DATA_HOME/metermonitor/journal.jsonl; $HOME/.local/share/metermonitor/journal.jsonl
// when XDG_DATA_HOME is unset, empty or not an absolute path; "" when neither is known.
std::string JournalPath(const char* xdgDataHome, const char* home);
// JournalPath of this process's environment.
std::string JournalPathOfEnvironment();

// The lines as Append and AppendFollowUp write them, with the line break.
std::string JournalWriteLine(const std::string& id, const std::string& program,
                             const JournalWrite& write);
std::string JournalFollowUpLine(const std::string& id, const std::string& follows,
                                const std::string& program, const JournalFollowUp& followUp);
std::string JournalIntentLine(const std::string& id, const std::string& program,
                              const JournalWrite& write);
