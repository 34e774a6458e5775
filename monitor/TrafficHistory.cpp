// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/TrafficHistory.h"

#include <algorithm>
#include <utility>

#include "format/Time.h"
#include "link/CFormat.h"
#include "monitor/VerdictText.h"
#include "res/Texts.h"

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

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    out.reserve(bytes.size() * 3);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (std::uint8_t b : bytes) {
        if (!out.empty()) {
            out += ' ';
        }
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

// Wall time of a clock tick of the exchange: the clock wraps, the differences do not.
std::int64_t WallAt(std::uint32_t tick, const ExchangeRecord& record, std::int64_t wallEndMs) {
    return wallEndMs - static_cast<std::int64_t>(record.endMs - tick);
}

std::string BytesLine(std::int64_t wallMs, int offsetSeconds, const std::string& what,
                      const std::vector<std::uint8_t>& bytes, TextLookup lookup) {
    return CFormat(lookup(texts::kTrafficLine).c_str(),
                   format::TimeOfDay(wallMs, offsetSeconds).c_str(), what.c_str(),
                   static_cast<int>(bytes.size()), Hex(bytes).c_str());
}

}  // namespace

TrafficHistory::TrafficHistory(std::size_t maxExchanges, std::size_t maxBytes)
    : m_maxExchanges(std::max<std::size_t>(maxExchanges, 1)), m_maxBytes(maxBytes) {}

std::size_t TrafficHistory::LineCount(const ExchangeRecord& record) {
    return DiscardingFlushes(record) + 1 + (record.collected ? 1 : 0) + 1;
}

std::string TrafficHistory::FormatLine(const ExchangeRecord& record, std::size_t line,
                                       std::int64_t wallEndMs, int offsetSeconds,
                                       TextLookup lookup) {
    for (const ExchangeRecord::Flush& flush : record.flushes) {
        if (flush.discarded.empty()) {
            continue;
        }
        if (line == 0) {
            return BytesLine(WallAt(flush.atMs, record, wallEndMs), offsetSeconds,
                             lookup(texts::kTrafficDiscard), flush.discarded, lookup);
        }
        --line;
    }
    if (line == 0) {
        return BytesLine(WallAt(record.startMs, record, wallEndMs), offsetSeconds,
                         lookup(texts::kTrafficSend), record.request, lookup);
    }
    --line;
    if (record.collected) {
        if (line == 0) {
            return BytesLine(wallEndMs, offsetSeconds, lookup(texts::kTrafficReceive),
                             record.received, lookup);
        }
        --line;
    }
    if (line == 0) {
        return CFormat(lookup(texts::kTrafficVerdictLine).c_str(),
                       format::TimeOfDay(wallEndMs, offsetSeconds).c_str(),
                       lookup(texts::kTrafficVerdict).c_str(),
                       ExchangeVerdictText(record, lookup).c_str());
    }
    return {};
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
    const std::size_t dropped = DropFor(record);
    const std::size_t lines = LineCount(record);
    const std::size_t bytes = sizeof(Entry) + FootprintOf(record);
    m_entries.push_back({std::move(record), wallEndMs, offsetSeconds, m_nextLine, lines, bytes});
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

std::string TrafficHistory::Line(std::size_t i, TextLookup lookup) const {
    if (i >= m_lines) {
        return {};
    }
    const std::size_t absolute = m_entries.front().firstLine + i;
    const auto after = std::upper_bound(
        m_entries.begin(), m_entries.end(), absolute,
        [](std::size_t line, const Entry& entry) { return line < entry.firstLine; });
    const Entry& entry = *std::prev(after);
    return FormatLine(entry.record, absolute - entry.firstLine, entry.wallEndMs,
                      entry.offsetSeconds, lookup);
}

std::string TrafficHistory::Text(TextLookup lookup) const {
    std::string out;
    for (const Entry& entry : m_entries) {
        for (std::size_t line = 0; line < entry.lines; ++line) {
            out += FormatLine(entry.record, line, entry.wallEndMs, entry.offsetSeconds, lookup);
            out += '\n';
        }
    }
    return out;
}
