// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/MbapFrames.h"

#include "link/ModbusFrames.h"

namespace {

void PutWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

std::uint16_t WordAt(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}

}  // namespace

std::vector<std::uint8_t> MbapBytes(const MbapFrame& frame) {
    std::vector<std::uint8_t> out;
    out.reserve(kMbapHeaderSize + frame.pdu.size());
    PutWord(out, frame.transaction);
    PutWord(out, 0);
    PutWord(out, static_cast<std::uint16_t>(frame.pdu.size() + 1));
    out.push_back(frame.unit);
    out.insert(out.end(), frame.pdu.begin(), frame.pdu.end());
    return out;
}

std::vector<std::uint8_t> MbapOfRtu(const std::uint8_t* rtu, std::size_t length,
                                    std::uint16_t transaction) {
    // Address, function, CRC at least; the PDU and the unit id within the length field.
    if (rtu == nullptr || length < 4 || length - 3 + 1 > kMbapMaxLength ||
        !CrcHolds(rtu, 0, static_cast<int>(length))) {
        return {};
    }
    MbapFrame frame;
    frame.transaction = transaction;
    frame.unit = rtu[0];
    frame.pdu.assign(rtu + 1, rtu + length - 2);
    return MbapBytes(frame);
}

std::vector<std::uint8_t> RtuOfMbap(const MbapFrame& frame) {
    std::vector<std::uint8_t> out;
    out.reserve(frame.pdu.size() + 3);
    out.push_back(frame.unit);
    out.insert(out.end(), frame.pdu.begin(), frame.pdu.end());
    out.resize(out.size() + 2);
    AppendCrc(out.data(), static_cast<std::int16_t>(out.size() - 2));
    return out;
}

void MbapStream::Feed(const std::uint8_t* data, std::size_t count) {
    if (data != nullptr) {
        m_held.insert(m_held.end(), data, data + count);
    }
}

std::optional<MbapFrame> MbapStream::Next() {
    if (m_held.size() < kMbapHeaderSize) {
        return std::nullopt;
    }
    const std::uint16_t protocol = WordAt(&m_held[2]);
    const std::uint16_t length = WordAt(&m_held[4]);
    if (protocol != 0 || length < kMbapMinLength || length > kMbapMaxLength) {
        // No way to tell where the next frame starts.
        m_held.clear();
        ++m_resyncs;
        return std::nullopt;
    }
    const std::size_t total = kMbapHeaderSize - 1 + length;
    if (m_held.size() < total) {
        return std::nullopt;
    }
    MbapFrame frame;
    frame.transaction = WordAt(&m_held[0]);
    frame.unit = m_held[6];
    frame.pdu.assign(m_held.begin() + kMbapHeaderSize,
                     m_held.begin() + static_cast<std::ptrdiff_t>(total));
    m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(total));
    return frame;
}

std::vector<std::uint8_t> MbapClient::Request(const std::uint8_t* rtu, std::size_t length) {
    std::vector<std::uint8_t> adu = MbapOfRtu(rtu, length, m_next);
    if (adu.empty()) {
        m_awaited.reset();
        return adu;
    }
    m_awaited = m_next;
    // 0 is left out, so that a gateway answering with a zeroed header never matches.
    m_next = static_cast<std::uint16_t>(m_next == 0xFFFF ? 1 : m_next + 1);
    return adu;
}

std::vector<std::uint8_t> MbapClient::Receive(const std::uint8_t* data, std::size_t count) {
    m_stream.Feed(data, count);
    std::vector<std::uint8_t> rtu;
    while (std::optional<MbapFrame> frame = m_stream.Next()) {
        if (!m_awaited || frame->transaction != *m_awaited) {
            ++m_stale;
            continue;
        }
        m_awaited.reset();
        const std::vector<std::uint8_t> reply = RtuOfMbap(*frame);
        rtu.insert(rtu.end(), reply.begin(), reply.end());
    }
    return rtu;
}

void MbapClient::Reset() {
    m_stream.Clear();
    m_awaited.reset();
}
