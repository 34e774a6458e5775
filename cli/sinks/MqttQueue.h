// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "cli/sinks/MqttMessages.h"

namespace cli {

// The records not yet acknowledged by the broker, oldest first, at most `bound` of them; when
// full the oldest is dropped and counted. A cursor walks the messages in order for sending;
// after a lost connection it goes back to the oldest unacknowledged message, so every record
// arrives at least once and the first arrivals keep the order of the polls. Not thread-safe:
// the publisher guards it.
class MqttQueue {
public:
    // A message of a record: the record's sequence number (counted from 0 over all records
    // pushed) and the message's index in it.
    struct Position {
        std::uint64_t record = 0;
        std::size_t message = 0;
        bool operator==(const Position&) const = default;
    };

    explicit MqttQueue(std::size_t bound);

    // Returns true when the oldest record had to go to make room.
    bool Push(MqttRecord record);

    // The next message to send, or none when every message has been sent.
    std::optional<Position> Next() const;
    const MqttRecord* Record(std::uint64_t sequence) const;
    // The message at Next() is on its way; the cursor moves past it.
    void Sent();
    // The broker has the message; records whose messages all came are let go. A position of a
    // dropped record, or one acknowledged before, changes nothing.
    void Acked(Position position);
    // The connection is gone: whatever was sent and not acknowledged goes again, in order.
    void Rewind();

    std::size_t Size() const { return m_records.size(); }
    bool Empty() const { return m_records.empty(); }
    std::uint64_t Dropped() const { return m_dropped; }
    std::uint64_t Delivered() const { return m_delivered; }

private:
    struct Entry {
        MqttRecord record;
        std::vector<bool> acked;
        std::size_t ackedCount = 0;
    };

    void PopAcked();

    std::size_t m_bound;
    std::deque<Entry> m_records;
    std::uint64_t m_front = 0;  // sequence number of m_records.front()
    Position m_cursor;
    std::uint64_t m_dropped = 0;
    std::uint64_t m_delivered = 0;
};

}  // namespace cli
