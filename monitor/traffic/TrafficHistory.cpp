// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/traffic/TrafficHistory.h"

#include <algorithm>
#include <utility>

#include "format/Time.h"
#include "link/CFormat.h"
#include "link/FrameSummary.h"
#include "res/Texts.h"
#include "words/FrameWords.h"
#include "words/ReasonWords.h"

namespace {

std::size_t FootprintOf(const ExchangeRecord& record) {
    std::size_t bytes = record.request.capacity() + record.received.capacity() +
                        record.flushes.capacity() * sizeof(ExchangeRecord::Flush);
    for (const ExchangeRecord::Flush& flush : record.flushes) {
        bytes += flush.discarded.capacity();
    }
    return bytes;
}

std::size_t DiscardingFlushes(const ExchangeRecord& record) {
    return static_cast<std::size_t>(
        std::count_if(record.flushes.begin(), record.flushes.end(),
                      [](const ExchangeRecord::Flush& f) { return !f.discarded.empty(); }));
}

// Wall time of a clock tick of the exchange: the clock wraps, the differences do not.
std::int64_t WallAt(std::uint32_t tick, const ExchangeRecord& record, std::int64_t wallEndMs) {
    return wallEndMs - static_cast<std::int64_t>(record.endMs - tick);
}

TrafficLine BytesLine(std::int64_t wallMs, int offsetSeconds, const char* what,
                      const std::vector<std::uint8_t>& bytes, TextLookup lookup) {
    TrafficLine line;
    line.time = format::TimeOfDay(wallMs, offsetSeconds);
    line.what = lookup(what);
    line.byteCount = static_cast<int>(bytes.size());
    line.bytes = &bytes;
    return line;
}

std::string LateSummary(const std::vector<std::uint8_t>& bytes,
                        const ExchangeRecord::LateReply& late, TextLookup lookup) {
    const auto at = static_cast<std::size_t>(std::max<std::int16_t>(late.at, 0));
    if (at >= bytes.size()) {
        return {};
    }
    return FrameSummaryText(SummarizeReply(bytes.data() + at, bytes.size() - at), lookup);
}

std::string Verdict(const ExchangeRecord& record, std::optional<bool> late, TextLookup lookup) {
    const std::string verdict = ExchangeVerdictText(record, lookup);
    if (!late) {
        return verdict;
    }
    return CFormat(
        lookup(texts::kTrafficMarked).c_str(), verdict.c_str(),
        lookup(*late ? texts::kTrafficLateFlushed : texts::kTrafficLateCollected).c_str());
}

}  // namespace

TrafficHistory::TrafficHistory(std::size_t maxExchanges, std::size_t maxBytes)
    : m_maxExchanges(std::max<std::size_t>(maxExchanges, 1)), m_maxBytes(maxBytes) {}

std::string TrafficHistory::Hex(const std::uint8_t* bytes, std::size_t count) {
    std::string out;
    out.reserve(count * 3);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            out += ' ';
        }
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

std::size_t TrafficHistory::LineCount(const ExchangeRecord& record) {
    const bool exchange = !record.request.empty() || record.collected || record.searched;
    return DiscardingFlushes(record) + (exchange ? 2 : 0) + (record.collected ? 1 : 0);
}

TrafficLine TrafficHistory::FormatColumns(const ExchangeRecord& record, std::size_t line,
                                          std::int64_t wallEndMs, int offsetSeconds,
                                          std::optional<bool> late, TextLookup lookup) {
    bool firstDiscard = true;
    for (const ExchangeRecord::Flush& flush : record.flushes) {
        if (flush.discarded.empty()) {
            continue;
        }
        if (line == 0) {
            TrafficLine discard = BytesLine(WallAt(flush.atMs, record, wallEndMs), offsetSeconds,
                                            texts::kTrafficDiscard, flush.discarded, lookup);
            // What a late reply it threw away says.
            if (firstDiscard && record.lateReplyOf && record.lateReplyOf->flushed) {
                discard.summary = LateSummary(flush.discarded, *record.lateReplyOf, lookup);
            }
            return discard;
        }
        firstDiscard = false;
        --line;
    }
    if (line == 0) {
        TrafficLine send = BytesLine(WallAt(record.startMs, record, wallEndMs), offsetSeconds,
                                     texts::kTrafficSend, record.request, lookup);
        send.summary = FrameSummaryText(
            SummarizeRequest(record.request.data(), record.request.size()), lookup);
        return send;
    }
    --line;
    if (record.collected) {
        if (line == 0) {
            TrafficLine receive = BytesLine(wallEndMs, offsetSeconds, texts::kTrafficReceive,
                                            record.received, lookup);
            receive.roundTripMs = record.roundTripMs;
            receive.summary = FrameSummaryText(
                SummarizeCollection(record.received.data(), record.received.size(), record.found,
                                    record.request.data(), record.request.size()),
                lookup);
            if (receive.summary.empty() && record.lateReplyOf && !record.lateReplyOf->flushed) {
                receive.summary = LateSummary(record.received, *record.lateReplyOf, lookup);
            }
            return receive;
        }
        --line;
    }
    if (line == 0) {
        TrafficLine verdict;
        verdict.time = format::TimeOfDay(wallEndMs, offsetSeconds);
        verdict.what = lookup(texts::kTrafficVerdict);
        verdict.summary = Verdict(record, late, lookup);
        return verdict;
    }
    return {};
}

std::string TrafficHistory::JoinColumns(const TrafficLine& line, TextLookup lookup) {
    if (line.time.empty() && line.what.empty()) {
        return {};
    }
    std::string out = line.time + "  " + line.what;
    const auto add = [&out](const std::string& column) {
        if (!column.empty()) {
            out += "  ";
            out += column;
        }
    };
    if (line.byteCount >= 0) {
        add(CFormat(lookup(texts::kTrafficByteCount).c_str(), line.byteCount));
    }
    if (line.roundTripMs) {
        add(CFormat(lookup(texts::kTrafficRoundTrip).c_str(), *line.roundTripMs));
    }
    add(line.summary);
    if (line.bytes != nullptr) {
        add(Hex(line.bytes->data(), line.bytes->size()));
    }
    return out;
}

std::string TrafficHistory::FormatLine(const ExchangeRecord& record, std::size_t line,
                                       std::int64_t wallEndMs, int offsetSeconds,
                                       std::optional<bool> late, TextLookup lookup) {
    return JoinColumns(FormatColumns(record, line, wallEndMs, offsetSeconds, late, lookup), lookup);
}

std::size_t TrafficHistory::ExchangesToDropFor(const ExchangeRecord& record) const {
    std::size_t count = m_entries.size() + 1;
    std::size_t bytes = m_bytes + sizeof(Entry) + FootprintOf(record);
    std::size_t drop = 0;
    // The newest exchange stays, whatever it takes.
    while (drop < m_entries.size() && (count > m_maxExchanges || bytes > m_maxBytes)) {
        bytes -= m_entries[drop].bytes;
        --count;
        ++drop;
    }
    return drop;
}

std::size_t TrafficHistory::LinesToDropFor(const ExchangeRecord& record) const {
    const std::size_t drop = ExchangesToDropFor(record);
    std::size_t lines = 0;
    for (std::size_t i = 0; i < drop; ++i) {
        lines += m_entries[i].lines;
    }
    return lines;
}

std::size_t TrafficHistory::DropFor(const ExchangeRecord& record) {
    std::size_t lines = 0;
    for (std::size_t drop = ExchangesToDropFor(record); drop > 0; --drop) {
        lines += m_entries.front().lines;
        m_lines -= m_entries.front().lines;
        m_bytes -= m_entries.front().bytes;
        m_entries.pop_front();
    }
    return lines;
}

std::size_t TrafficHistory::Append(ExchangeRecord record, std::int64_t wallEndMs,
                                   int offsetSeconds) {
    const std::size_t lines = LineCount(record);
    if (lines == 0) {
        return 0;
    }
    const std::size_t dropped = DropFor(record);
    const std::size_t bytes = sizeof(Entry) + FootprintOf(record);
    m_entries.push_back(
        {std::move(record), wallEndMs, offsetSeconds, m_nextLine, lines, bytes, std::nullopt});
    m_nextLine += lines;
    m_lines += lines;
    m_bytes += bytes;
    return dropped;
}

void TrafficHistory::Clear() {
    m_entries.clear();
    m_lines = 0;
    m_bytes = 0;
}

std::optional<std::size_t> TrafficHistory::MarkLate(const ExchangeRecord::LateReply& late) {
    // The exchange is one of the newest: look from the end.
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if (entry->record.sequence == late.sequence) {
            entry->late = late.flushed;
            return entry->firstLine + entry->lines - 1 - FirstLine();
        }
        if (entry->record.sequence < late.sequence) {
            break;
        }
    }
    return std::nullopt;
}

const TrafficHistory::Entry* TrafficHistory::EntryOf(std::size_t i,
                                                     std::size_t& lineInEntry) const {
    if (i >= m_lines) {
        return nullptr;
    }
    const std::size_t absolute = m_entries.front().firstLine + i;
    const auto after = std::upper_bound(
        m_entries.begin(), m_entries.end(), absolute,
        [](std::size_t line, const Entry& entry) { return line < entry.firstLine; });
    const Entry& entry = *std::prev(after);
    lineInEntry = absolute - entry.firstLine;
    return &entry;
}

const std::vector<std::uint8_t>* TrafficHistory::BytesOf(const ExchangeRecord& record,
                                                         std::size_t line) {
    for (const ExchangeRecord::Flush& flush : record.flushes) {
        if (flush.discarded.empty()) {
            continue;
        }
        if (line == 0) {
            return &flush.discarded;
        }
        --line;
    }
    if (line == 0) {
        return &record.request;
    }
    return line == 1 && record.collected ? &record.received : nullptr;
}

const std::vector<std::uint8_t>* TrafficHistory::LineBytes(std::size_t i) const {
    std::size_t line = 0;
    const Entry* entry = EntryOf(i, line);
    return entry != nullptr ? BytesOf(entry->record, line) : nullptr;
}

TrafficLine TrafficHistory::Columns(std::size_t i, TextLookup lookup) const {
    std::size_t line = 0;
    const Entry* entry = EntryOf(i, line);
    if (entry == nullptr) {
        return {};
    }
    return FormatColumns(entry->record, line, entry->wallEndMs, entry->offsetSeconds, entry->late,
                         lookup);
}

std::string TrafficHistory::Line(std::size_t i, TextLookup lookup) const {
    return JoinColumns(Columns(i, lookup), lookup);
}

std::string TrafficHistory::Text(TextLookup lookup) const {
    std::string out;
    for (const Entry& entry : m_entries) {
        for (std::size_t line = 0; line < entry.lines; ++line) {
            out += FormatLine(entry.record, line, entry.wallEndMs, entry.offsetSeconds, entry.late,
                              lookup);
            out += '\n';
        }
    }
    return out;
}
