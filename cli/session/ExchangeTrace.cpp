// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/session/ExchangeTrace.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <span>
#include <vector>

#include "format/Hex.h"
#include "format/Json.h"
#include "format/Time.h"
#include "link/FrameSummary.h"
#include "words/FrameWords.h"
#include "words/ReasonWords.h"

namespace cli {

namespace {

std::vector<std::uint8_t> Discarded(const ExchangeRecord& record) {
    std::vector<std::uint8_t> bytes;
    for (const ExchangeRecord::Flush& flush : record.flushes) {
        bytes.insert(bytes.end(), flush.discarded.begin(), flush.discarded.end());
    }
    return bytes;
}

std::string RequestSummary(const ExchangeRecord& record) {
    return FrameSummaryWords(SummarizeRequest(record.request.data(), record.request.size()));
}

std::string ReplySummary(const ExchangeRecord& record) {
    return FrameSummaryWords(SummarizeCollection(record.received.data(), record.received.size(),
                                                 record.found, record.request.data(),
                                                 record.request.size()));
}

bool Found(const ExchangeRecord& record) {
    return record.searched && record.found >= 0;
}

std::string Bytes(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    return format::HexBytes(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
}

std::int64_t WallStartMs(const ExchangeRecord& record, std::int64_t wallEndMs) {
    return wallEndMs - static_cast<std::int64_t>(record.endMs - record.startMs);
}

}  // namespace

std::string TraceText(const ExchangeRecord& record, std::int64_t wallEndMs, int offsetSeconds) {
    const std::vector<std::uint8_t> discarded = Discarded(record);
    const bool exchange = !record.request.empty() || record.collected || record.searched;
    if (!exchange && discarded.empty()) {
        return {};
    }
    std::string out = "trace " + format::TimeOfDay(WallStartMs(record, wallEndMs), offsetSeconds) +
                      " #" + std::to_string(record.sequence);
    std::vector<std::string> parts;
    if (!discarded.empty()) {
        parts.push_back("discarded " + Bytes(discarded.size()) + " [" + Hex(discarded) + "]");
    }
    if (!record.request.empty()) {
        std::string sent =
            "sent " + Bytes(record.request.size()) + " [" + Hex(record.request) + "]";
        if (const std::string summary = RequestSummary(record); !summary.empty()) {
            sent += " " + summary;
        }
        parts.push_back(std::move(sent));
    }
    if (record.collected) {
        std::string received = "received " + Bytes(record.received.size());
        if (record.roundTripMs) {
            received += ", round trip " + std::to_string(*record.roundTripMs) + " ms";
        }
        if (!record.received.empty()) {
            received += " [" + Hex(record.received) + "]";
        }
        if (const std::string summary = ReplySummary(record); !summary.empty()) {
            received += " " + summary;
        }
        parts.push_back(std::move(received));
    }
    if (exchange) {
        parts.push_back(ExchangeVerdictWords(record));
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        out += (i == 0 ? " " : "; ") + parts[i];
    }
    return out;
}

std::string TraceJson(const ExchangeRecord& record, std::int64_t wallEndMs, int offsetSeconds) {
    const auto optional = [](const std::optional<long long>& value) {
        return value ? std::to_string(*value) : std::string("null");
    };
    const bool found = Found(record);
    std::string out =
        "{\"seq\": " + std::to_string(record.sequence) + ", \"time\": " +
        format::JsonString(format::IsoTime(WallStartMs(record, wallEndMs), offsetSeconds)) +
        ", \"duration_ms\": " + std::to_string(record.endMs - record.startMs) +
        ", \"discarded\": " + format::JsonString(Hex(Discarded(record))) +
        ", \"sent\": " + format::JsonString(Hex(record.request)) +
        ", \"request\": " + format::JsonString(RequestSummary(record)) + ", \"received\": " +
        (record.collected ? format::JsonString(Hex(record.received)) : "null") +
        ", \"reply\": " + format::JsonString(ReplySummary(record)) + ", \"round_trip_ms\": " +
        optional(record.roundTripMs ? std::optional<long long>(*record.roundTripMs)
                                    : std::nullopt) +
        ", \"found\": " + optional(found ? std::optional<long long>(record.found) : std::nullopt) +
        ", \"ok\": " + (found ? "true" : "false") +
        ", \"reason\": " + format::JsonString(ReasonKey(record.verdict.reason)) +
        ", \"reason_text\": " + format::JsonString(ExchangeVerdictWords(record)) + "}";
    return out;
}

void ExchangeTrace::OnExchange(const ExchangeRecord& record) {
    using namespace std::chrono;
    const std::int64_t now =
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(now / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    const int offset = static_cast<int>(local.tm_gmtoff);
    std::string line = m_format == TraceFormat::Jsonl ? TraceJson(record, now, offset)
                                                      : TraceText(record, now, offset);
    if (line.empty()) {
        return;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), m_to);
    std::fflush(m_to);
}

}  // namespace cli
