// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// Why an exchange found no reply, one reason by precedence (the first that holds).
enum class FailureReason {
    None,          // a reply was found (or the exchange asked for no search)
    PortError,     // the port is closed or failed during the exchange
    Exception,     // the meter answered with an exception reply (code in the result)
    LateReply,     // the whole reply of the exchange before came only now: the meter is slower
                   // than the fixed wait (judged by the link, which knows the exchange before)
    OtherAddress,  // a well-formed reply came from another address (in the result)
    BadCrc,        // right address and function, enough bytes, wrong CRC
    TooShort,      // right address and function, but fewer bytes than the reply needs
    Echo,          // only our own request came back (an adapter that echoes)
    Garbage,       // bytes came, but nothing that starts a frame for us
    BadFrame,      // a gateway sent bytes that are no Modbus TCP frame (judged by the link)
    Broadcast,     // nothing came back from address 0, the broadcast address meters do not answer
    NoReply,       // nothing was received; the last, as the weakest
};
// How many reasons there are, None among them. Each has its row in words/ReasonWords.cpp.
inline constexpr std::size_t kFailureReasonCount =
    static_cast<std::size_t>(FailureReason::NoReply) + 1;

// The exceptions a Modbus gateway gives for the meters behind it, not the meters' own: no path
// to that unit id, and a target that did not answer.
inline constexpr std::uint8_t kGatewayPathUnavailable = 10;
inline constexpr std::uint8_t kGatewayTargetFailed = 11;

struct ReplyVerdict {
    FailureReason reason = FailureReason::NoReply;
    std::uint8_t exceptionCode = 0;  // for Exception
    std::uint8_t otherAddress = 0;   // for OtherAddress, and LateReply: who answered
    std::uint32_t waitMs = 0;        // for LateReply: the wait the reply came after
    bool throughGateway = false;     // for LateReply: over a network line, whose gateway adds
                                     // its own delay to the meter's; for PortError: the line
                                     // is a gateway's connection
};

// Judges a collection in which FindResponse found nothing: buf holds count bytes, the
// request was sent as `request` (its echo is recognised and skipped). A late reply is judged
// by the link, not here.
ReplyVerdict JudgeCollection(const std::uint8_t* buf, int count, std::uint8_t function,
                             std::uint8_t address, int replyLength, const std::uint8_t* request,
                             int requestLength);
