// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/ExchangeObserver.h"
#include "link/ModbusFrames.h"

namespace bench {

// The two exchanges of a polling tick as the traffic view gets them: the settings block (19
// registers) and the measurement block (41), each a request and its whole reply after its
// wait. `tick` numbers the tick; the replies' values change with it. `wallEndMs` is when the
// tick ended (the second reply).
inline std::array<ExchangeRecord, 2> PollTickRecords(std::uint64_t tick, std::int64_t wallEndMs) {
    std::array<ExchangeRecord, 2> records;
    const struct {
        std::uint16_t reg;
        std::uint16_t count;
        std::uint32_t roundTripMs;
    } reads[] = {{0x0300, 19, 55}, {0x0000, 41, 105}};
    const auto at = static_cast<std::uint32_t>(tick * 603);
    for (std::size_t i = 0; i < records.size(); ++i) {
        ExchangeRecord& record = records[i];
        record.sequence = 2 * tick + i;
        record.startMs = at + static_cast<std::uint32_t>(300 * i);
        record.endMs = record.startMs + 300;
        std::uint8_t request[kTxFrameSize] = {};
        const std::int16_t length = BuildReadRequest(request, 1, reads[i].reg, reads[i].count);
        record.request.assign(request, request + length);
        std::vector<std::uint8_t> reply(static_cast<std::size_t>(ReadReplyLength(reads[i].count)));
        reply[0] = 1;
        reply[1] = kFnReadHolding;
        reply[2] = static_cast<std::uint8_t>(2 * reads[i].count);
        for (std::size_t b = 3; b + 2 < reply.size(); ++b) {
            reply[b] = static_cast<std::uint8_t>(tick * 7 + b);
        }
        AppendCrc(reply.data(), static_cast<std::int16_t>(reply.size() - 2));
        record.collected = true;
        record.received = std::move(reply);
        record.searched = true;
        record.found = 0;
        record.verdict.reason = FailureReason::None;
        record.roundTripMs = reads[i].roundTripMs;
        record.wallEndMs = wallEndMs - static_cast<std::int64_t>(300 * (records.size() - 1 - i));
    }
    return records;
}

}  // namespace bench
