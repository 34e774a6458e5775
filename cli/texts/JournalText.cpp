// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/texts/JournalText.h"

#include <map>

namespace cli {

namespace {

// "pt 100", "parity even", "clear-energy step 2/4", "after <id>".
std::string Asked(const JournalEntry& e) {
    if (e.followUp) {
        return "after " + e.follows;
    }
    std::string text = e.kind;
    if (!e.value.empty()) {
        text += " " + e.value;
    }
    if (e.steps > 0) {
        text += " step " + std::to_string(e.step) + "/" + std::to_string(e.steps);
    }
    return text;
}

std::string Answer(const JournalEntry& e) {
    if (e.intent) {
        return "sent, result unknown";
    }
    if (e.followUp) {
        return e.confirmed ? "confirmed by a poll" : "not confirmed by a poll";
    }
    if (e.confirmed) {
        return "confirmed";
    }
    if (e.reason == "exception") {
        return "refused (exception " + std::to_string(e.exceptionCode) + ")";
    }
    return "not confirmed (" + (e.reason.empty() ? std::string("?") : e.reason) + ")";
}

using Settings = std::vector<std::pair<std::string, std::string>>;

// "pt 1 -> 100, ct 1 -> 5": the settings that differ between before and after.
std::string Changed(const Settings& before, const Settings& after) {
    if (before.empty()) {
        return "";
    }
    std::string text;
    for (std::size_t i = 0; i < after.size() && i < before.size(); ++i) {
        // The names are implied by the codes beside them.
        const std::string& name = after[i].first;
        if (name == "wiring_name" || name == "accuracy_class" || name == "summary") {
            continue;
        }
        if (before[i].second != after[i].second) {
            text += (text.empty() ? "" : ", ") + name + " " + before[i].second + " -> " +
                    after[i].second;
        }
    }
    return text.empty() ? "no change" : text;
}

// What changed, from the write's own "after" or the poll that followed it (the window's).
std::string Changed(const JournalEntry& e, const JournalEntry* followUp) {
    if (e.intent) {
        return "not known (meterctl read shows the settings)";
    }
    if (!e.after.empty()) {
        return Changed(e.before, e.after);
    }
    if (followUp != nullptr) {
        return followUp->confirmed ? Changed(e.before, followUp->after) : "not confirmed by a poll";
    }
    if (e.followUp) {
        return "";
    }
    return e.program == "metermonitor" ? "not polled yet" : "after not read";
}

}  // namespace

Rows JournalTable(const std::vector<const JournalEntry*>& entries) {
    Rows rows{{"time", "program", "port", "line", "address", "asked", "answer", "changed", "id"},
              {}};
    // A follow-up goes into its write's row; one whose write is not listed keeps a row.
    std::map<std::string, const JournalEntry*> writes;
    std::map<std::string, const JournalEntry*> followUps;
    for (const JournalEntry* e : entries) {
        if (!e->followUp) {
            writes.emplace(e->id, e);
        }
    }
    for (const JournalEntry* e : entries) {
        if (e->followUp && writes.count(e->follows) != 0) {
            followUps.emplace(e->follows, e);
        }
    }
    for (const JournalEntry* e : entries) {
        if (e->followUp && followUps.count(e->follows) != 0 && followUps.at(e->follows) == e) {
            continue;
        }
        const auto followUp = e->followUp ? followUps.end() : followUps.find(e->id);
        rows.rows.push_back(
            {{e->time, false},
             {e->program, false},
             {e->port, false},
             {e->line, false},
             {e->followUp ? "" : std::to_string(e->address), !e->followUp},
             {Asked(*e), false},
             {Answer(*e), false},
             {Changed(*e, followUp != followUps.end() ? followUp->second : nullptr), false},
             {e->id, false}});
    }
    return rows;
}

}  // namespace cli
