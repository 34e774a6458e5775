// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/ExchangeObserver.h"
#include "res/TextLookup.h"

// One line of the traffic view in its columns: when, what, how many bytes, the round trip,
// what the frame says (or the verdict), and the frame itself.
struct TrafficLine {
    std::string time;
    std::string what;
    int byteCount = -1;  // -1 for the verdict line
    std::optional<std::uint32_t> roundTripMs;
    std::string summary;
    const std::vector<std::uint8_t>* bytes = nullptr;  // the whole frame; none for the verdict
};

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
    // An exchange without lines (a flush that threw nothing away) is not kept.
    std::size_t Append(ExchangeRecord record, std::int64_t wallEndMs, int offsetSeconds);
    // The lines Append would drop for this record, and dropping them beforehand (a list view
    // removes rows before it inserts new ones).
    std::size_t LinesToDropFor(const ExchangeRecord& record) const;
    std::size_t DropFor(const ExchangeRecord& record);
    void Clear();
    // The reply an exchange missed came later: its verdict line says so. Returns that line,
    // or nothing when the exchange is no longer (or was never) kept.
    std::optional<std::size_t> MarkLate(const ExchangeRecord::LateReply& late);

    std::size_t Exchanges() const { return m_entries.size(); }
    std::size_t Lines() const { return m_lines; }
    // The number, counted from the first line ever appended, of line 0; it stays with its
    // line while older ones go.
    std::size_t FirstLine() const {
        return m_entries.empty() ? m_nextLine : m_entries.front().firstLine;
    }
    // What the kept exchanges take, by an estimate that counts every byte they hold.
    std::size_t Bytes() const { return m_bytes; }
    // Line i, 0 the oldest kept, as text: its columns joined by two blanks, the whole frame
    // last. The texts come through `lookup` (the user interface passes its translation).
    std::string Line(std::size_t i, TextLookup lookup = SourceText) const;
    // Line i in its columns; its bytes stay valid until the history changes.
    TrafficLine Columns(std::size_t i, TextLookup lookup = SourceText) const;
    // The frame of line i without making its texts; none for a verdict line.
    const std::vector<std::uint8_t>* LineBytes(std::size_t i) const;
    // Every line, each ending in a line break.
    std::string Text(TextLookup lookup = SourceText) const;

    // The lines of one exchange: each flush that discarded bytes, the request, what was
    // received, and the verdict (a flush on its own has only its own line).
    static std::size_t LineCount(const ExchangeRecord& record);
    // `late`: the exchange's missed reply came later, flushed (true) or collected (false).
    static TrafficLine FormatColumns(const ExchangeRecord& record, std::size_t line,
                                     std::int64_t wallEndMs, int offsetSeconds,
                                     std::optional<bool> late = std::nullopt,
                                     TextLookup lookup = SourceText);
    static std::string FormatLine(const ExchangeRecord& record, std::size_t line,
                                  std::int64_t wallEndMs, int offsetSeconds,
                                  std::optional<bool> late = std::nullopt,
                                  TextLookup lookup = SourceText);
    // The columns as one line of text.
    static std::string JoinColumns(const TrafficLine& line, TextLookup lookup = SourceText);
    // Bytes as "01 03 00 0A".
    static std::string Hex(const std::uint8_t* bytes, std::size_t count);

private:
    struct Entry {
        ExchangeRecord record;
        std::int64_t wallEndMs;
        int offsetSeconds;
        std::size_t firstLine;  // counted from the first line ever appended
        std::size_t lines;
        std::size_t bytes;
        std::optional<bool> late;  // its missed reply came later: flushed, or collected
    };
    std::size_t ExchangesToDropFor(const ExchangeRecord& record) const;
    static const std::vector<std::uint8_t>* BytesOf(const ExchangeRecord& record, std::size_t line);
    const Entry* EntryOf(std::size_t i, std::size_t& lineInEntry) const;

    std::size_t m_maxExchanges;
    std::size_t m_maxBytes;
    std::deque<Entry> m_entries;
    std::size_t m_lines = 0;
    std::size_t m_bytes = 0;
    std::size_t m_nextLine = 0;
};
