// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "core/ExchangeObserver.h"
#include "res/TextLookup.h"

// The exchanges the traffic view shows, oldest first, within a bound on their number and on
// the memory they take; the oldest go first. Each exchange reads as a few lines of text,
// made when asked for, so only the lines on screen cost formatting.
class TrafficHistory {
public:
    static constexpr std::size_t kMaxExchanges = 10'000;
    static constexpr std::size_t kMaxBytes = 20u * 1024u * 1024u;

    explicit TrafficHistory(std::size_t maxExchanges = kMaxExchanges,
                            std::size_t maxBytes = kMaxBytes);

    // The exchange ended at wall time wallEndMs (ms since the epoch), local offset in seconds.
    // The oldest exchanges go first to keep within the bounds; returns the lines they had.
    std::size_t Append(ExchangeRecord record, std::int64_t wallEndMs, int offsetSeconds);
    // The lines Append would drop for this record, and dropping them beforehand (a list view
    // removes rows before it inserts new ones).
    std::size_t LinesToDropFor(const ExchangeRecord& record) const;
    std::size_t DropFor(const ExchangeRecord& record);
    void Clear();

    std::size_t Exchanges() const { return m_entries.size(); }
    std::size_t Lines() const { return m_lines; }
    // What the kept exchanges take, by an estimate that counts every byte they hold.
    std::size_t Bytes() const { return m_bytes; }
    // Line i, 0 the oldest kept. The texts come through `lookup` (the user interface passes
    // its translation).
    std::string Line(std::size_t i, TextLookup lookup = SourceText) const;
    // Every line, each ending in a line break.
    std::string Text(TextLookup lookup = SourceText) const;

    // The lines of one exchange: each flush that discarded bytes, the request, what was
    // received, and the verdict.
    static std::size_t LineCount(const ExchangeRecord& record);
    static std::string FormatLine(const ExchangeRecord& record, std::size_t line,
                                  std::int64_t wallEndMs, int offsetSeconds,
                                  TextLookup lookup = SourceText);

private:
    struct Entry {
        ExchangeRecord record;
        std::int64_t wallEndMs;
        int offsetSeconds;
        std::size_t firstLine;  // counted from the first line ever appended
        std::size_t lines;
        std::size_t bytes;
    };
    std::size_t ExchangesToDropFor(const ExchangeRecord& record) const;

    std::size_t m_maxExchanges;
    std::size_t m_maxBytes;
    std::deque<Entry> m_entries;
    std::size_t m_lines = 0;
    std::size_t m_bytes = 0;
    std::size_t m_nextLine = 0;
};
