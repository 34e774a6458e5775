// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportJournal.h"

#include <cerrno>
#include <filesystem>
#include <set>
#include <system_error>

#include "link/CFormat.h"
#include "res/ReportTexts.h"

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

std::string JournalProblemText(const JournalSince& since, const std::string& path,
                               const std::string& cause, TextLookup lookup) {
    if (since.error != 0) {
        return CFormat(lookup(texts::kReportJournalUnreadable).c_str(), path.c_str(),
                       cause.c_str());
    }
    if (since.unreadable > 0) {
        return CFormat(lookup(texts::kReportJournalSkipped).c_str(), path.c_str(),
                       since.unreadable);
    }
    return {};
}

bool SamePort(const std::string& a, const std::string& b) {
    if (a == b) {
        return true;
    }
    // A gateway's address or a port that is gone names nothing to compare.
    std::error_code error;
    const std::filesystem::path one = std::filesystem::canonical(a, error);
    if (error) {
        return false;
    }
    const std::filesystem::path other = std::filesystem::canonical(b, error);
    return !error && one == other;
}

std::vector<const JournalEntry*> MeterLines(const std::vector<JournalEntry>& entries,
                                            const std::string& port, int address) {
    const std::string moved = std::to_string(address);
    std::set<std::string> writes;
    std::vector<const JournalEntry*> lines;
    for (const JournalEntry& entry : entries) {
        const bool ours = entry.followUp ? writes.count(entry.follows) > 0
                                         : SamePort(entry.port, port) &&
                                               (entry.address == address ||
                                                (entry.kind == "address" && entry.value == moved));
        if (ours) {
            if (!entry.followUp) {
                writes.insert(entry.id);
            }
            lines.push_back(&entry);
        }
    }
    return lines;
}

}  // namespace report
