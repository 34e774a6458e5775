// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/FrameSummary.h"

#include "link/ModbusFrames.h"

namespace {

constexpr std::uint8_t kExceptionBit = 0x80;
constexpr std::size_t kExceptionReplyLength = 5;

std::uint16_t Word(const std::uint8_t* at) {
    return static_cast<std::uint16_t>((at[0] << 8) | at[1]);
}

FrameSummary Start(const std::uint8_t* frame) {
    FrameSummary out;
    out.address = frame[0];
    out.function = static_cast<std::uint8_t>(frame[1] & ~kExceptionBit);
    return out;
}

}  // namespace

FrameSummary SummarizeRequest(const std::uint8_t* frame, std::size_t length) {
    if (frame == nullptr || length < 2) {
        return {};
    }
    FrameSummary out = Start(frame);
    const bool known =
        frame[1] == kFnReadHolding || frame[1] == kFnWriteSingle || frame[1] == kFnWriteMultiple;
    if (known && length < 6) {
        return {};
    }
    switch (frame[1]) {
        case kFnReadHolding:
            out.kind = FrameKind::ReadRequest;
            out.first = Word(frame + 2);
            out.count = Word(frame + 4);
            break;
        case kFnWriteSingle:
            out.kind = FrameKind::WriteOneRequest;
            out.first = Word(frame + 2);
            out.value = Word(frame + 4);
            break;
        case kFnWriteMultiple:
            out.kind = FrameKind::WriteManyRequest;
            out.first = Word(frame + 2);
            out.count = Word(frame + 4);
            break;
        default:
            out.kind = FrameKind::OtherFunction;
            break;
    }
    return out;
}

FrameSummary SummarizeReply(const std::uint8_t* frame, std::size_t length) {
    if (frame == nullptr || length < 3) {
        return {};
    }
    FrameSummary out = Start(frame);
    if ((frame[1] & kExceptionBit) != 0) {
        out.kind = FrameKind::ExceptionReply;
        out.exceptionCode = frame[2];
        return out;
    }
    switch (frame[1]) {
        case kFnReadHolding:
            out.kind = FrameKind::ReadReply;
            out.count = static_cast<std::uint16_t>(frame[2] / 2);
            return out;
        case kFnWriteSingle:
        case kFnWriteMultiple:
            if (length < 6) {
                return {};
            }
            out.kind =
                frame[1] == kFnWriteSingle ? FrameKind::WriteOneReply : FrameKind::WriteManyReply;
            out.first = Word(frame + 2);
            (frame[1] == kFnWriteSingle ? out.value : out.count) = Word(frame + 4);
            return out;
        default:
            out.kind = FrameKind::OtherFunction;
            return out;
    }
}

FrameSummary SummarizeCollection(const std::uint8_t* buf, std::size_t count, int found,
                                 const std::uint8_t* request, std::size_t requestLength) {
    if (buf == nullptr) {
        return {};
    }
    if (found >= 0 && static_cast<std::size_t>(found) < count) {
        const auto at = static_cast<std::size_t>(found);
        return SummarizeReply(buf + at, count - at);
    }
    if (request == nullptr || requestLength < 2) {
        return {};
    }
    const auto refused = static_cast<std::uint8_t>(request[1] | kExceptionBit);
    for (std::size_t i = 0; i + kExceptionReplyLength <= count; ++i) {
        if (buf[i] == request[0] && buf[i + 1] == refused &&
            CrcHolds(buf, static_cast<int>(i), kExceptionReplyLength)) {
            return SummarizeReply(buf + i, kExceptionReplyLength);
        }
    }
    return {};
}
