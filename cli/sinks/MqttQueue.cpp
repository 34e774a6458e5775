// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sinks/MqttQueue.h"

#include <utility>

namespace cli {

MqttQueue::MqttQueue(std::size_t bound) : m_bound(bound == 0 ? 1 : bound) {}

bool MqttQueue::Push(MqttRecord record) {
    bool dropped = false;
    if (m_records.size() >= m_bound) {
        m_records.pop_front();
        ++m_front;
        ++m_dropped;
        dropped = true;
        if (m_cursor.record < m_front) {
            m_cursor = {m_front, 0};
        }
    }
    Entry entry;
    entry.acked.assign(record.MessageCount(), false);
    entry.record = std::move(record);
    m_records.push_back(std::move(entry));
    return dropped;
}

std::optional<MqttQueue::Position> MqttQueue::Next() const {
    if (m_cursor.record - m_front >= m_records.size()) {
        return std::nullopt;
    }
    return m_cursor;
}

const MqttRecord* MqttQueue::Record(std::uint64_t sequence) const {
    if (sequence < m_front || sequence - m_front >= m_records.size()) {
        return nullptr;
    }
    return &m_records[sequence - m_front].record;
}

void MqttQueue::Sent() {
    if (!Next()) {
        return;
    }
    const Entry& entry = m_records[m_cursor.record - m_front];
    if (++m_cursor.message >= entry.acked.size()) {
        m_cursor = {m_cursor.record + 1, 0};
    }
}

void MqttQueue::Acked(Position position) {
    if (position.record < m_front || position.record - m_front >= m_records.size()) {
        return;
    }
    Entry& entry = m_records[position.record - m_front];
    if (position.message >= entry.acked.size() || entry.acked[position.message]) {
        return;
    }
    entry.acked[position.message] = true;
    ++entry.ackedCount;
    PopAcked();
}

void MqttQueue::Rewind() {
    if (m_records.empty()) {
        m_cursor = {m_front, 0};
        return;
    }
    const Entry& oldest = m_records.front();
    std::size_t first = 0;
    while (first < oldest.acked.size() && oldest.acked[first]) {
        ++first;
    }
    m_cursor = {m_front, first};
}

void MqttQueue::PopAcked() {
    while (!m_records.empty() && m_records.front().ackedCount == m_records.front().acked.size()) {
        m_records.pop_front();
        ++m_front;
        ++m_delivered;
    }
    if (m_cursor.record < m_front) {
        m_cursor = {m_front, 0};
    }
}

}  // namespace cli
