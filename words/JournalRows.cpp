// SPDX-License-Identifier: GPL-3.0-or-later
#include "words/JournalRows.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string_view>

#include "link/CFormat.h"
#include "res/Texts.h"
#include "words/JournalWords.h"

namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

// The settings the view names, in the journal's words, with their labels.
struct Field {
    const char* name;
    const char* label;
};
constexpr Field kFields[] = {
    {"address", texts::kJournalFieldAddress},
    {"wiring", texts::kJournalFieldWiring},
    {"pt", texts::kJournalFieldPt},
    {"ct", texts::kJournalFieldCt},
    {"accuracy", texts::kJournalFieldAccuracy},
    {"baud", texts::kJournalFieldBaud},
    {"parity", texts::kJournalFieldParity},
    {"decimal_exponent", texts::kJournalFieldExponent},
    {"byte11", texts::kJournalFieldByte11},
};

std::string Find(const Settings& settings, std::string_view name) {
    for (const auto& [key, value] : settings) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

std::string WiringText(const std::string& code, TextLookup lookup) {
    char* end = nullptr;
    const long number = std::strtol(code.c_str(), &end, 10);
    if (!code.empty() && *end == '\0' && number >= 0 &&
        number < static_cast<long>(std::size(texts::kWiringModeNames))) {
        return lookup(texts::kWiringModeNames[number]);
    }
    return CFormat(lookup(texts::kJournalWiringCode).c_str(), code.c_str());
}

std::string ParityText(const std::string& word, TextLookup lookup) {
    if (word == "none") {
        return lookup(texts::kParityWordNone);
    }
    if (word == "odd") {
        return lookup(texts::kParityWordOdd);
    }
    if (word == "even") {
        return lookup(texts::kParityWordEven);
    }
    return word.empty() ? lookup(texts::kJournalUnknownValue) : word;
}

// A setting's value as the window's words give it. The accuracy flag is shown as the class
// the flag means, as the write names it.
std::string ValueText(std::string_view name, const std::string& value, TextLookup lookup) {
    if (name == "wiring") {
        return WiringText(value, lookup);
    }
    if (name == "parity") {
        return ParityText(value, lookup);
    }
    if (name == "accuracy") {
        if (value == "0" || value == "0.5") {
            return lookup(texts::kAccuracy05);
        }
        return value.empty() ? lookup(texts::kJournalUnknownValue) : lookup(texts::kAccuracy02);
    }
    return value.empty() ? lookup(texts::kJournalUnknownValue) : value;
}

std::string Join(const std::vector<std::string>& parts, TextLookup lookup) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : lookup(texts::kJournalSeparator)) + part;
    }
    return text;
}

std::string FieldChange(const Field& field, const Settings& before, const Settings& after,
                        TextLookup lookup) {
    const std::string was = before.empty()
                                ? lookup(texts::kJournalUnknownValue)
                                : ValueText(field.name, Find(before, field.name), lookup);
    return CFormat(lookup(texts::kJournalFieldChange).c_str(), lookup(field.label).c_str(),
                   was.c_str(), ValueText(field.name, Find(after, field.name), lookup).c_str());
}

std::string AllSettings(const Settings& settings, TextLookup lookup) {
    if (settings.empty()) {
        return lookup(texts::kJournalDetailNone);
    }
    std::vector<std::string> parts;
    for (const Field& field : kFields) {
        parts.push_back(CFormat(lookup(texts::kJournalFieldValue).c_str(),
                                lookup(field.label).c_str(),
                                ValueText(field.name, Find(settings, field.name), lookup).c_str()));
    }
    return Join(parts, lookup);
}

std::string Asked(const JournalEntry& e, TextLookup lookup) {
    const JournalKindRow* kind = JournalKindOf(e.kind);
    std::string text = e.kind;
    if (kind != nullptr) {
        const std::string value =
            kind->setting != nullptr ? ValueText(kind->setting, e.value, lookup) : std::string();
        text = CFormat(lookup(kind->asked).c_str(), value.c_str());
    } else if (!e.value.empty()) {
        text += " " + e.value;
    }
    if (e.steps > 0) {
        text = CFormat(lookup(texts::kJournalStep).c_str(), text.c_str(), e.step, e.steps);
    }
    return text;
}

// The setting the write asked for, before and after; for a sequence, every setting that
// changed.
std::string Change(const JournalEntry& e, const Settings& after, TextLookup lookup) {
    const JournalKindRow* kind = JournalKindOf(e.kind);
    if (kind != nullptr && kind->setting != nullptr) {
        for (const Field& field : kFields) {
            if (std::string_view(field.name) == kind->setting) {
                return FieldChange(field, e.before, after, lookup);
            }
        }
    }
    std::vector<std::string> changed;
    for (const Field& field : kFields) {
        if (e.before.empty() || Find(e.before, field.name) != Find(after, field.name)) {
            changed.push_back(FieldChange(field, e.before, after, lookup));
        }
    }
    return changed.empty() ? lookup(texts::kJournalUnchanged) : Join(changed, lookup);
}

// "2024-05-01T14:03:27.125+08:00" as "2024-05-01 14:03:27"; another text as it stands.
std::string ShownTime(const std::string& time) {
    if (time.size() < 19 || time[10] != 'T') {
        return time;
    }
    std::string shown = time.substr(0, 19);
    shown[10] = ' ';
    return shown;
}

JournalRow RowOf(const JournalEntry& e, const JournalEntry* followUp, TextLookup lookup) {
    JournalRow row;
    row.time = ShownTime(e.time);
    row.program = e.program;
    row.port = e.port + "  " + e.line;
    row.address = std::to_string(e.address);
    row.asked = Asked(e, lookup);
    row.confirmed = JournalAnswerText(e, lookup);
    row.answer = e.confirmed ? JournalRow::Answer::Confirmed
                 : e.reason == kReasonNotRead || e.reason == kReasonNotChecked
                     ? JournalRow::Answer::NotJudged
                     : JournalRow::Answer::NotConfirmed;
    row.id = e.id;
    std::vector<std::string> detail = {
        CFormat(lookup(texts::kJournalDetailFrame).c_str(), e.frame.c_str()),
        CFormat(lookup(texts::kJournalDetailBefore).c_str(),
                AllSettings(e.before, lookup).c_str())};
    if (e.intent) {
        // Sent, and nobody saw the answer: what the meter holds now is not known.
        row.change = lookup(texts::kJournalDetailNone);
        row.answer = JournalRow::Answer::NotConfirmed;
    } else if (!e.after.empty()) {
        row.change = Change(e, e.after, lookup);
        detail.push_back(CFormat(lookup(texts::kJournalDetailAfter).c_str(),
                                 AllSettings(e.after, lookup).c_str()));
    } else if (followUp != nullptr && followUp->confirmed) {
        row.change = Change(e, followUp->after, lookup);
        detail.push_back(CFormat(lookup(texts::kJournalDetailPolled).c_str(),
                                 ShownTime(followUp->time).c_str(),
                                 AllSettings(followUp->after, lookup).c_str()));
    } else if (followUp != nullptr) {
        row.change = lookup(texts::kJournalNotConfirmedByPoll);
    } else {
        // The window's follow-up comes with a later poll; meterctl reads the settings itself.
        row.change = lookup(e.program == "metermonitor" ? texts::kJournalNoPollYet
                                                        : texts::kJournalAfterNotRead);
    }
    for (const std::string& line : detail) {
        row.detail += (row.detail.empty() ? "" : "\n") + line;
    }
    return row;
}

// The rows in the entries' order, each write with its follow-up joined to it.
JournalTable TableOf(const std::vector<const JournalEntry*>& entries, TextLookup lookup) {
    JournalTable table;
    std::map<std::string, const JournalEntry*> writes;
    std::map<std::string, const JournalEntry*> followUps;
    for (const JournalEntry* e : entries) {
        if (!e->followUp && !e->intent) {
            writes.emplace(e->id, e);
        }
    }
    for (const JournalEntry* e : entries) {
        if (e->followUp) {
            if (writes.count(e->follows) == 0 || !followUps.emplace(e->follows, e).second) {
                ++table.leftOut;
            }
        }
    }
    for (const JournalEntry* e : entries) {
        if (e->followUp) {
            continue;
        }
        const auto followUp = followUps.find(e->id);
        table.rows.push_back(
            RowOf(*e, followUp != followUps.end() ? followUp->second : nullptr, lookup));
    }
    return table;
}

}  // namespace

std::vector<std::string> JournalColumnTexts(TextLookup lookup) {
    return {lookup(texts::kJournalColumnTime),  lookup(texts::kJournalColumnProgram),
            lookup(texts::kJournalColumnPort),  lookup(texts::kJournalColumnAddress),
            lookup(texts::kJournalColumnAsked), lookup(texts::kJournalColumnConfirmed),
            lookup(texts::kJournalColumnChange)};
}

JournalTable JournalTableOf(const JournalContents& contents, TextLookup lookup) {
    std::vector<const JournalEntry*> entries;
    for (const JournalEntry& e : contents.entries) {
        entries.push_back(&e);
    }
    JournalTable table = TableOf(entries, lookup);
    std::reverse(table.rows.begin(), table.rows.end());
    table.leftOut += contents.unreadable;
    return table;
}

JournalTable JournalTableInOrder(const std::vector<const JournalEntry*>& entries,
                                 TextLookup lookup) {
    return TableOf(entries, lookup);
}
