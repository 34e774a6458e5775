// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "link/LineNote.h"

// Modbus TCP framing: a 7-byte MBAP header (transaction id, protocol id 0, length of what
// follows, unit id) and the PDU, no CRC. The program speaks RTU; these turn one into the other.

constexpr std::size_t kMbapHeaderSize = 7;
// The length field counts the unit id and the PDU: 2 at least (unit id, function), 254 at
// most (an RTU frame of 256 bytes less address and CRC, plus the unit id).
constexpr std::uint16_t kMbapMinLength = 2;
constexpr std::uint16_t kMbapMaxLength = 254;

struct MbapFrame {
    std::uint16_t transaction = 0;
    std::uint8_t unit = 0;
    std::vector<std::uint8_t> pdu;  // function code and data
};

// The ADU of an RTU frame (address, PDU, CRC): the address becomes the unit id and the CRC
// goes. Empty when the frame is shorter than address, function and CRC, its CRC does not hold,
// or its PDU is longer than MBAP allows.
std::vector<std::uint8_t> MbapOfRtu(const std::uint8_t* rtu, std::size_t length,
                                    std::uint16_t transaction);
// The ADU of a frame.
std::vector<std::uint8_t> MbapBytes(const MbapFrame& frame);
// The RTU frame of an ADU: the unit id as address, the PDU, a freshly computed CRC.
std::vector<std::uint8_t> RtuOfMbap(const MbapFrame& frame);

// Whether bytes start with an MBAP header that frames them: protocol id 0 and a length in
// range that the bytes hold. Bytes a transparent (rtu+tcp://) line hands up that look so come
// from a Modbus TCP gateway, and the other form of the port name would reach it.
bool LooksLikeMbap(const std::uint8_t* data, std::size_t count);

// Cuts a TCP byte stream into MBAP frames. A header with a protocol id other than 0 or a
// length out of 2..254 cannot be framed past: everything held then is dropped, and the stream
// starts again with the next bytes that come.
class MbapStream {
public:
    void Feed(const std::uint8_t* data, std::size_t count);
    // The next complete frame, oldest first.
    std::optional<MbapFrame> Next();
    void Clear() { m_held.clear(); }
    // Bytes held that do not make a whole frame yet.
    std::size_t Held() const { return m_held.size(); }
    // Times the stream could not be framed and its bytes were dropped.
    int Resyncs() const { return m_resyncs; }
    // The bytes dropped at the last of those times.
    const std::vector<std::uint8_t>& LastDropped() const { return m_dropped; }

private:
    std::vector<std::uint8_t> m_held;
    std::vector<std::uint8_t> m_dropped;
    int m_resyncs = 0;
};

// Whether an MBAP frame has the shape of a reply to an RTU request: its unit id, its function
// (or the exception of it) and, for the functions the program uses, the length of a read and
// the register and count or value of a write.
bool FitsRequest(const MbapFrame& frame, const std::uint8_t* rtu, std::size_t length);

// The client's side: requests out with a new transaction id each, replies back as RTU frames.
// Only the reply to the request last sent is handed up. One whose id names an earlier request
// of the connection that got no reply, with the shape of a reply to it, is a late reply: kept
// out of the bytes, and noted. Any other (an id never sent or already answered, a reply that
// does not fit its request, one that came with no request out) is dropped.
class MbapClient {
public:
    // The ADU for an RTU request, and the transaction id it now waits for; empty (and nothing
    // awaited) for a frame MbapOfRtu refuses.
    std::vector<std::uint8_t> Request(const std::uint8_t* rtu, std::size_t length);
    // Bytes from the connection; the RTU frames of the replies that count, in order.
    std::vector<std::uint8_t> Receive(const std::uint8_t* data, std::size_t count);
    // Late replies and bad frames met since the last call, oldest first.
    std::vector<LineNote> TakeNotes();
    // The connection is new: nothing is awaited and nothing half-received is kept. The ids
    // go on counting, so a reply to a request of an earlier connection never matches.
    void Reset();

    // Replies not handed up (late ones among them).
    int StaleDropped() const { return m_stale; }
    int LateReplies() const { return m_late; }
    int Resyncs() const { return m_stream.Resyncs(); }

    // Earlier requests still remembered for their late replies.
    static constexpr std::size_t kRemembered = 8;

private:
    struct Sent {
        std::uint16_t transaction = 0;
        std::vector<std::uint8_t> rtu;
    };
    MbapStream m_stream;
    std::uint16_t m_next = 1;
    std::optional<Sent> m_awaited;
    std::deque<Sent> m_unanswered;  // before the one awaited, oldest first
    std::vector<LineNote> m_notes;
    int m_stale = 0;
    int m_late = 0;
};
