// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// How far the bytes collected so far have come towards the reply a request expects. A
// reply arrives in pieces (a USB adapter's batches, a gateway's TCP segments), so a silence
// inside it says nothing; only bytes that cannot begin it may end a collection early.

// The reply to one request: address, function and length, and the head it starts with
// beyond address and function: a read's byte count, a write's register (from the request).
struct ExpectedReply {
    std::uint8_t address = 0;
    std::uint8_t function = 0;
    int length = 0;
    std::uint8_t head[2] = {};
    int headLength = 0;
};

ExpectedReply ExpectReply(const std::uint8_t* request, int requestLength, std::uint8_t function,
                          std::uint8_t address, int replyLength);

enum class ReplyProgress {
    Awaited,   // nothing yet, or only our own request come back: the reply is still to start
    Begun,     // an offset holds the start of the reply (or of a complete exception reply)
    Complete,  // the reply is there, or bytes of its length with a bad CRC, or an exception
    Foreign,   // no offset of the bytes can begin the reply: noise, another frame
};

// Judges buf's count bytes. Copies of the request (an echo) and complete frames of another
// shape (a late reply to another request, a reply from another address) are passed over
// whole, so nothing inside them passes for the start of the reply. The first offset that
// begins the reply decides: a noise byte ahead of it does not hide it.
ReplyProgress ProgressOf(const std::uint8_t* buf, int count, const ExpectedReply& expected,
                         const std::uint8_t* request, int requestLength);
