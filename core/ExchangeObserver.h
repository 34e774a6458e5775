// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/FailureReason.h"

// What one exchange did on the line, for a traffic view or a log. A flush on its own (a
// command's ending) is an exchange without a request.
struct ExchangeRecord {
    struct Flush {
        std::uint32_t atMs = 0;
        std::vector<std::uint8_t> discarded;  // late or stray bytes thrown away
    };
    // The whole reply of an earlier exchange, which found none in its wait, met in this one.
    struct LateReply {
        std::uint64_t sequence = 0;  // of the earlier exchange
        bool flushed = false;        // thrown away by a flush, else in the collection
        std::int16_t at = 0;         // where it starts in those bytes; -1: not among them
        // A Modbus TCP gateway's reply, told apart by its transaction id and kept out of the
        // bytes of this exchange (at is then -1): the reply as an RTU frame.
        std::vector<std::uint8_t> frame{};
    };
    std::uint64_t sequence = 0;  // counts the link's exchanges, watched or not
    std::uint32_t startMs = 0;   // clock ticks (wrapping milliseconds)
    std::uint32_t endMs = 0;
    std::vector<std::uint8_t> request;
    std::vector<Flush> flushes;
    bool collected = false;
    std::vector<std::uint8_t> received;  // what the collection copied into the buffer
    bool searched = false;
    std::int16_t found = -1;  // offset of the reply in `received`, -1 for none
    ReplyVerdict verdict;
    // From the end of the request on the wire to the arrival of the reply's last byte (the
    // reply found, or an exception reply), as the wait saw the bytes come in; none without a
    // reply, and when the reply was waiting before the wait.
    std::optional<std::uint32_t> roundTripMs;
    std::optional<LateReply> lateReplyOf;
    // Bytes a Modbus TCP gateway sent that made no frame, dropped by the line (at most the
    // first LineNote::kMaxNoteBytes of each time).
    std::vector<std::vector<std::uint8_t>> badFrames;
    // The wall clock when the exchange ended (ms since the epoch), noted by one that hands the
    // record on later (the window's relay); none when it is told at once.
    std::optional<std::int64_t> wallEndMs;
};

class ExchangeObserver {
public:
    virtual ~ExchangeObserver() = default;
    virtual void OnExchange(const ExchangeRecord& record) = 0;
};

// Where an observer is attached: the link itself, or a relay in front of it.
class ExchangeObserverSeat {
public:
    virtual ~ExchangeObserverSeat() = default;
    virtual void SetObserver(ExchangeObserver* observer) = 0;
    virtual ExchangeObserver* Observer() const = 0;
};
