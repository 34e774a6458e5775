// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The journal read back (core/Journal.h writes it), for meterctl journal and the window's
// view of it.

struct JournalEntry {
    bool followUp = false;  // a second line, for the write named by `follows`
    // An intent line no write names: its frame went out, and how it ended was never journaled
    // (sent, result unknown). It has the request's fields, none of the answer's.
    bool intent = false;
    std::string id;
    std::string follows;
    std::string completes;               // a write: the id of the intent line it ends; "" for none
    std::string time;                    // as written
    std::optional<std::int64_t> timeMs;  // the same since the epoch, when it reads
    std::string program;
    // A write's fields; empty for a follow-up.
    std::string port;
    std::string line;
    int address = 0;
    std::string kind;
    std::string value;  // a number's or a word's text; "" for none
    int step = 0;
    int steps = 0;
    std::string frame;
    bool confirmed = false;  // a write: the meter's confirmation came; a follow-up: a poll
                             // brought the settings after it
    std::string reason;
    int exceptionCode = 0;
    // The settings as name and text in the order of SettingFieldNames(); empty when none.
    std::vector<std::pair<std::string, std::string>> before;
    std::vector<std::pair<std::string, std::string>> after;
    std::string raw;  // the line as it stands in the file, without its line break
};

// One line; nullopt when it is not a journal line (cut short, or another program's).
std::optional<JournalEntry> ParseJournalLine(std::string_view line);

struct JournalContents {
    // In the order of the file; an intent line is among them only when no write names it.
    std::vector<JournalEntry> entries;
    int unreadable = 0;  // lines that are not journal lines
    int error = 0;       // errno of a file that cannot be read; ENOENT: none yet
};
JournalContents ReadJournal(const std::string& path);
