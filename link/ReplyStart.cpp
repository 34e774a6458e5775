// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/ReplyStart.h"

#include <algorithm>

#include "link/ModbusFrames.h"

namespace {

constexpr int kExceptionLength = 5;

enum class Match {
    None,
    Partial,  // consistent with the reply (or an exception reply) so far
    Full,     // the reply's head, and all of its length
};

Match MatchReply(const std::uint8_t* p, int left, const ExpectedReply& e) {
    if (p[0] != e.address) {
        return Match::None;
    }
    if (left == 1) {
        return Match::Partial;
    }
    if (p[1] == e.function) {
        for (int j = 0; j < e.headLength && 2 + j < left; ++j) {
            if (p[2 + j] != e.head[j]) {
                return Match::None;
            }
        }
        return left >= e.length ? Match::Full : Match::Partial;
    }
    // An exception reply with a bad CRC is no reply at all: what follows it may still be one.
    if (p[1] == (e.function | 0x80) && left < kExceptionLength) {
        return Match::Partial;
    }
    return Match::None;
}

// The length of a complete frame with a valid CRC that starts here, in any shape a Modbus
// reply can have; 0 for none.
int FrameLength(const std::uint8_t* p, int left) {
    if (left < 4) {
        return 0;
    }
    const std::uint8_t function = p[1];
    int length = 0;
    if ((function & 0x80) != 0) {
        length = kExceptionLength;
    } else if (function >= 1 && function <= 4) {
        length = 5 + p[2];
    } else if (function == 5 || function == 6 || function == 15 || function == 16) {
        length = 8;
    }
    return length > 0 && left >= length && CrcHolds(p, 0, length) ? length : 0;
}

bool CompleteException(const std::uint8_t* buf, int count, const ExpectedReply& e) {
    const auto exceptionFunction = static_cast<std::uint8_t>(e.function | 0x80);
    for (int i = 0; i + kExceptionLength <= count; ++i) {
        if (buf[i] == e.address && buf[i + 1] == exceptionFunction &&
            CrcHolds(buf, i, kExceptionLength)) {
            return true;
        }
    }
    return false;
}

}  // namespace

ExpectedReply ExpectReply(const std::uint8_t* request, int requestLength, std::uint8_t function,
                          std::uint8_t address, int replyLength) {
    ExpectedReply e;
    e.address = address;
    e.function = function;
    e.length = replyLength;
    if (function == kFnReadHolding && replyLength >= 5 && replyLength - 5 <= 0xFF) {
        e.head[0] = static_cast<std::uint8_t>(replyLength - 5);
        e.headLength = 1;
    } else if ((function == kFnWriteSingle || function == kFnWriteMultiple) && request != nullptr &&
               requestLength >= 4 && request[1] == function) {
        e.head[0] = request[2];
        e.head[1] = request[3];
        e.headLength = 2;
    }
    return e;
}

ReplyProgress ProgressOf(const std::uint8_t* buf, int count, const ExpectedReply& expected,
                         const std::uint8_t* request, int requestLength) {
    if (buf == nullptr || count <= 0) {
        return ReplyProgress::Awaited;
    }
    if (FindResponse(buf, static_cast<std::int16_t>(std::min(count, kRxBufSize)), expected.function,
                     expected.address, static_cast<std::int16_t>(expected.length)) >= 0 ||
        CompleteException(buf, count, expected)) {
        return ReplyProgress::Complete;
    }
    const bool echoes = request != nullptr && requestLength > 0;
    bool onlyEcho = true;
    int i = 0;
    while (i < count) {
        const int left = count - i;
        if (echoes && left >= requestLength &&
            std::equal(request, request + requestLength, buf + i)) {
            i += requestLength;
            continue;
        }
        if (echoes && left < requestLength && std::equal(buf + i, buf + count, request)) {
            // Our request still coming back, or the reply's start: either way, more is due.
            return onlyEcho && MatchReply(buf + i, left, expected) == Match::None
                       ? ReplyProgress::Awaited
                       : ReplyProgress::Begun;
        }
        switch (MatchReply(buf + i, left, expected)) {
            case Match::Full:
                return ReplyProgress::Complete;
            case Match::Partial:
                return ReplyProgress::Begun;
            case Match::None:
                break;
        }
        onlyEcho = false;
        const int frame = FrameLength(buf + i, left);
        i += frame > 0 ? frame : 1;
    }
    return onlyEcho ? ReplyProgress::Awaited : ReplyProgress::Foreign;
}
