// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "core/JournalReader.h"
#include "res/TextLookup.h"

// The journal as the 调试记录 view and the commissioning report list it: one row per write,
// its follow-up joined to it, and one per frame sent whose result is unknown (an intent line
// no write ended). The texts are made through `lookup` (the window passes its
// translation).

struct JournalRow {
    std::string time;  // "2024-05-01 14:03:27", local time as written
    std::string program;
    std::string port;  // the device and the host's line settings
    std::string address;
    std::string asked;      // "PT 变比 100", "电能清零（第 2/4 步）"
    std::string confirmed;  // "已确认", or why not
    // The meter's confirmation came, or did not; or the window does not judge the reply of
    // this write (the energy clear, most steps of a factory initialisation).
    enum class Answer { Confirmed, NotConfirmed, NotJudged };
    Answer answer = Answer::NotConfirmed;
    std::string change;  // "PT 1 → 100", "设置无变化", "未经轮询确认", ...
    std::string detail;  // the frame and every setting before and after, for a tooltip
    std::string id;
};

struct JournalTable {
    std::vector<JournalRow> rows;
    // Lines not shown: not journal lines, or follow-ups of a write not in the file.
    int leftOut = 0;
};

// The headings of the row's texts, time to change.
std::vector<std::string> JournalColumnTexts(TextLookup lookup = SourceText);

// Newest first, as the view lists them.
JournalTable JournalTableOf(const JournalContents& contents, TextLookup lookup = SourceText);
// In the entries' order, oldest first, as the commissioning report lists them.
JournalTable JournalTableInOrder(const std::vector<const JournalEntry*>& entries,
                                 TextLookup lookup = SourceText);
