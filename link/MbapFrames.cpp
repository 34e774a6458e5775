// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/MbapFrames.h"

#include <algorithm>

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

bool LooksLikeMbap(const std::uint8_t* data, std::size_t count) {
    if (data == nullptr || count < kMbapHeaderSize + 1) {
        return false;
    }
    const std::uint16_t length = WordAt(data + 4);
    return WordAt(data + 2) == 0 && length >= kMbapMinLength && length <= kMbapMaxLength &&
           count >= kMbapHeaderSize - 1 + length;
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
        m_dropped.assign(m_held.begin(),
                         m_held.begin() + static_cast<std::ptrdiff_t>(
                                              std::min(m_held.size(), LineNote::kMaxNoteBytes)));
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

bool FitsRequest(const MbapFrame& frame, const std::uint8_t* rtu, std::size_t length) {
    if (rtu == nullptr || length < 4 || frame.unit != rtu[0] || frame.pdu.empty()) {
        return false;
    }
    const std::uint8_t function = rtu[1];
    const std::vector<std::uint8_t>& pdu = frame.pdu;
    if (pdu[0] == (function | 0x80) && function < 0x80) {
        return pdu.size() == 2;
    }
    if (pdu[0] != function) {
        return false;
    }
    // The request's fields after the function, without the CRC.
    const std::uint8_t* fields = rtu + 2;
    const std::size_t fieldCount = length - 4;
    switch (function) {
        case kFnReadHolding: {
            if (fieldCount < 4) {
                return false;
            }
            const std::size_t bytes = 2 * static_cast<std::size_t>(WordAt(fields + 2));
            return pdu.size() == 2 + bytes && pdu[1] == bytes;
        }
        case kFnWriteSingle:
            return fieldCount >= 4 && pdu.size() == 5 && std::equal(fields, fields + 4, &pdu[1]);
        case kFnWriteMultiple:
            return fieldCount >= 4 && pdu.size() == 5 && std::equal(fields, fields + 4, &pdu[1]);
        default:
            return true;
    }
}

std::vector<std::uint8_t> MbapClient::Request(const std::uint8_t* rtu, std::size_t length) {
    if (m_awaited) {
        m_unanswered.push_back(std::move(*m_awaited));
        m_awaited.reset();
        if (m_unanswered.size() > kRemembered) {
            m_unanswered.pop_front();
        }
    }
    std::vector<std::uint8_t> adu = MbapOfRtu(rtu, length, m_next);
    if (adu.empty()) {
        return adu;
    }
    m_awaited = Sent{m_next, std::vector<std::uint8_t>(rtu, rtu + length)};
    // 0 is left out, so that a gateway answering with a zeroed header never matches.
    m_next = static_cast<std::uint16_t>(m_next == 0xFFFF ? 1 : m_next + 1);
    return adu;
}

std::vector<std::uint8_t> MbapClient::Receive(const std::uint8_t* data, std::size_t count) {
    m_stream.Feed(data, count);
    std::vector<std::uint8_t> rtu;
    for (;;) {
        const int resyncs = m_stream.Resyncs();
        std::optional<MbapFrame> frame = m_stream.Next();
        if (m_stream.Resyncs() != resyncs) {
            m_notes.push_back({LineNote::Kind::BadFrame, {}, m_stream.LastDropped()});
        }
        if (!frame) {
            break;
        }
        if (m_awaited && frame->transaction == m_awaited->transaction) {
            m_awaited.reset();
            const std::vector<std::uint8_t> reply = RtuOfMbap(*frame);
            rtu.insert(rtu.end(), reply.begin(), reply.end());
            continue;
        }
        ++m_stale;
        const auto earlier =
            std::find_if(m_unanswered.begin(), m_unanswered.end(),
                         [&](const Sent& sent) { return sent.transaction == frame->transaction; });
        if (earlier != m_unanswered.end() &&
            FitsRequest(*frame, earlier->rtu.data(), earlier->rtu.size())) {
            ++m_late;
            m_notes.push_back(
                {LineNote::Kind::LateReply, std::move(earlier->rtu), RtuOfMbap(*frame)});
            m_unanswered.erase(earlier);
        }
    }
    return rtu;
}

std::vector<LineNote> MbapClient::TakeNotes() {
    std::vector<LineNote> notes;
    notes.swap(m_notes);
    return notes;
}

void MbapClient::Reset() {
    m_stream.Clear();
    m_awaited.reset();
    m_unanswered.clear();
    m_notes.clear();
}
