// SPDX-License-Identifier: GPL-3.0-or-later
// journal: the record of the writes both programs made, from a time on if asked.

#include <cstring>

#include "cli/commands/CommandSupport.h"
#include "cli/commands/Commands.h"
#include "cli/sinks/OutputRows.h"
#include "cli/texts/JournalText.h"
#include "core/Journal.h"
#include "core/JournalReader.h"
#include "core/ReadingFields.h"

namespace cli {

namespace {

Rows Csv(const std::vector<const JournalEntry*>& entries) {
    Rows rows{{"type", "id", "follows", "time", "program", "port", "line", "address", "kind",
               "value", "step", "steps", "frame", "confirmed", "reason", "exception_code"},
              {}};
    for (const char* side : {"before_", "after_"}) {
        for (const char* name : SettingFieldNames()) {
            rows.columns.push_back(side + std::string(name));
        }
    }
    const auto number = [](int value) { return value != 0 ? std::to_string(value) : ""; };
    for (const JournalEntry* e : entries) {
        std::vector<Cell> row = {{e->followUp ? "follow_up"
                                  : e->intent ? "intent"
                                              : "write"},
                                 {e->id},
                                 {e->follows},
                                 {e->time},
                                 {e->program},
                                 {e->port},
                                 {e->line},
                                 {e->followUp ? "" : std::to_string(e->address)},
                                 {e->kind},
                                 {e->value},
                                 {number(e->step)},
                                 {number(e->steps)},
                                 {e->frame},
                                 {e->intent      ? ""
                                  : e->confirmed ? "1"
                                                 : "0"},
                                 {e->reason},
                                 {number(e->exceptionCode)}};
        for (const auto* settings : {&e->before, &e->after}) {
            for (std::size_t i = 0; i < SettingFieldNames().size(); ++i) {
                row.push_back({i < settings->size() ? (*settings)[i].second : ""});
            }
        }
        rows.rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

int RunJournal(const CliOptions& o) {
    const std::string path = JournalPathOfEnvironment();
    if (path.empty()) {
        Note("no journal: neither XDG_DATA_HOME nor HOME names a folder");
        return kExitFailed;
    }
    const JournalContents contents = ReadJournal(path);
    if (contents.error != 0 && contents.error != ENOENT) {
        Note("cannot read the journal " + path + ": " + std::strerror(contents.error));
        return kExitFailed;
    }
    if (contents.unreadable == 1) {
        Note("1 line of " + path + " is not a journal line and is left out");
    } else if (contents.unreadable > 1) {
        Note(std::to_string(contents.unreadable) + " lines of " + path +
             " are not journal lines and are left out");
    }
    std::vector<const JournalEntry*> shown;
    for (const JournalEntry& entry : contents.entries) {
        if (!o.sinceMs || (entry.timeMs && *entry.timeMs >= *o.sinceMs)) {
            shown.push_back(&entry);
        }
    }
    if (o.format == OutputFormat::Json) {
        std::string out = "[";
        for (std::size_t i = 0; i < shown.size(); ++i) {
            out += (i == 0 ? "\n  " : ",\n  ") + shown[i]->raw;
        }
        Out(out + (shown.empty() ? "]\n" : "\n]\n"));
    } else if (o.format == OutputFormat::Csv) {
        Out(FormatRows(Csv(shown), o.format));
    } else if (!shown.empty()) {
        Out(FormatRows(JournalTable(shown), o.format));
    }
    if (shown.empty() && o.format == OutputFormat::Table) {
        Note(contents.entries.empty() ? "the journal " + path + " holds no writes yet"
                                      : "no writes in the journal since the time given");
    }
    return kExitOk;
}

}  // namespace cli
