// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportJournal.h"

#include <cerrno>

namespace report {

JournalSince ReadJournalSince(const std::string& path, std::int64_t sinceMs) {
    JournalSince since;
    if (path.empty()) {
        return since;
    }
    JournalContents contents = ReadJournal(path);
    since.error = contents.error == ENOENT ? 0 : contents.error;
    since.unreadable = contents.unreadable;
    for (JournalEntry& entry : contents.entries) {
        if (entry.timeMs && *entry.timeMs >= sinceMs) {
            since.entries.push_back(std::move(entry));
        }
    }
    return since;
}

}  // namespace report
