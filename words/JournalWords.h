// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "core/JournalReader.h"
#include "res/TextLookup.h"

// The journal's words: one row per kind of write (core/Journal.h's journal_kind), with the
// setting it asks for and what the window says it asked; and the answers of a write.

// Reasons of the window's own for a write it does not judge (the energy clear, most steps
// of a factory initialisation): it did not read the reply, or read bytes it does not check.
// The journal keeps them where it keeps a failure's ReasonKey.
inline constexpr const char* kReasonNotRead = "not_read";
inline constexpr const char* kReasonNotChecked = "not_checked";

struct JournalKindRow {
    const char* kind;     // its key in the journal
    const char* setting;  // the setting it asks for; null: a sequence that sets no one field
    const char* asked;    // what was asked, a format of the value (%s)
};
// The row of a kind; null for a kind the table does not know.
const JournalKindRow* JournalKindOf(std::string_view kind);

// Whether the meter confirmed the write, or why not, in the language of `lookup`: "已确认",
// "未读取应答", "应答来得太迟", why the exchange failed, ...; "已发送，结果未知" for an intent
// no write ended.
std::string JournalAnswerText(const JournalEntry& entry, TextLookup lookup = SourceText);
