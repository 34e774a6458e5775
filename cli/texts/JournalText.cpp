// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/texts/JournalText.h"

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

// "pt 1 -> 100, ct 1 -> 5": the settings that differ between before and after.
std::string Changed(const JournalEntry& e) {
    if (e.intent) {
        return "not known (meterctl read shows the settings)";
    }
    if (e.after.empty()) {
        return e.followUp ? "" : "after not read";
    }
    if (e.before.empty()) {
        return "";
    }
    std::string text;
    for (std::size_t i = 0; i < e.after.size() && i < e.before.size(); ++i) {
        // The names are implied by the codes beside them.
        const std::string& name = e.after[i].first;
        if (name == "wiring_name" || name == "accuracy_class" || name == "summary") {
            continue;
        }
        if (e.before[i].second != e.after[i].second) {
            text += (text.empty() ? "" : ", ") + name + " " + e.before[i].second + " -> " +
                    e.after[i].second;
        }
    }
    return text.empty() ? "no change" : text;
}

}  // namespace

Rows JournalTable(const std::vector<const JournalEntry*>& entries) {
    Rows rows{{"time", "program", "port", "line", "address", "asked", "answer", "changed", "id"},
              {}};
    for (const JournalEntry* e : entries) {
        rows.rows.push_back({{e->time, false},
                             {e->program, false},
                             {e->port, false},
                             {e->line, false},
                             {e->followUp ? "" : std::to_string(e->address), !e->followUp},
                             {Asked(*e), false},
                             {Answer(*e), false},
                             {Changed(*e), false},
                             {e->id, false}});
    }
    return rows;
}

}  // namespace cli
