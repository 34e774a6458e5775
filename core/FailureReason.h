// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Why an exchange found no reply, one reason by precedence (the first that holds).
enum class FailureReason {
    None,          // a reply was found (or the exchange asked for no search)
    PortError,     // the port is closed or failed during the exchange
    Exception,     // the meter answered with an exception reply (code in the result)
    OtherAddress,  // a well-formed reply came from another address (in the result)
    BadCrc,        // right address and function, enough bytes, wrong CRC
    TooShort,      // right address and function, but fewer bytes than the reply needs
    Echo,          // only our own request came back (an adapter that echoes)
    Garbage,       // bytes came, but nothing that starts a frame for us
    NoReply,       // nothing was received
};

struct ReplyVerdict {
    FailureReason reason = FailureReason::NoReply;
    std::uint8_t exceptionCode = 0;  // for Exception
    std::uint8_t otherAddress = 0;   // for OtherAddress
};

// Judges a collection in which FindResponse found nothing: buf holds count bytes, the
// request was sent as `request` (its echo is recognised and skipped).
ReplyVerdict JudgeCollection(const std::uint8_t* buf, int count, std::uint8_t function,
                             std::uint8_t address, int replyLength, const std::uint8_t* request,
                             int requestLength);
