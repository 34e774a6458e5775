// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "core/FailureReason.h"

// What one exchange did on the line, for a traffic view or a log.
struct ExchangeRecord {
    struct Flush {
        std::uint32_t atMs = 0;
        std::vector<std::uint8_t> discarded;  // late or stray bytes thrown away
    };
    std::uint32_t startMs = 0;  // clock ticks (wrapping milliseconds)
    std::uint32_t endMs = 0;
    std::vector<std::uint8_t> request;
    std::vector<Flush> flushes;
    bool collected = false;
    std::vector<std::uint8_t> received;  // what the collection copied into the buffer
    bool searched = false;
    std::int16_t found = -1;  // offset of the reply in `received`, -1 for none
    ReplyVerdict verdict;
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
