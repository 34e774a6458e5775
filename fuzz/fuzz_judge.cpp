// SPDX-License-Identifier: GPL-3.0-or-later
// Why a collection held no reply: every reason the judgement gives is backed by the bytes.
// Input: function, address, reply length, the request (chunk), then the collected bytes (at
// most 1200).

#include <algorithm>

#include "core/FailureReason.h"
#include "fuzz/FuzzSeeds.h"
#include "link/ModbusFrames.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/WorkedFrames.h"

namespace {

bool ClosedAt(const FuzzBytes& buf, std::size_t at, std::size_t length) {
    if (length < 2 || at + length > buf.size()) {
        return false;
    }
    const FuzzBytes frame(buf.begin() + static_cast<long>(at),
                          buf.begin() + static_cast<long>(at + length));
    return WithCrc(FuzzBytes(frame.begin(), frame.end() - 2)) == frame;
}

FuzzBytes Seed(const FuzzBytes& request, std::uint8_t replyLength, const FuzzBytes& collected) {
    return FuzzWriter()
        .Byte(request[1])
        .Byte(request[0])
        .Byte(replyLength)
        .Chunk(request)
        .Raw(collected)
        .Bytes();
}

std::vector<FuzzBytes> Seeds() {
    const FuzzBytes poll = WorkedBytes("poll system block");
    FuzzBytes bad = ReadReply(1, FuzzBytes(38, 0x44));
    bad.back() ^= 0xFF;
    FuzzBytes echoed = poll;
    echoed.insert(echoed.end(), bad.begin(), bad.end());
    return {
        Seed(poll, 43, poll),
        Seed(poll, 43, echoed),
        Seed(poll, 43, WithCrc({0x01, 0x83, 0x04})),
        Seed(poll, 43, ReadReply(7, FuzzBytes(38, 0))),
        Seed(poll, 43, FuzzBytes(bad.begin(), bad.begin() + 30)),
        Seed(poll, 43, {0x00, 0xFF, 0x3C}),
        Seed(WorkedBytes("baud 9600"), 8, WorkedBytes("baud 9600")),
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIfAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzReader in(data, size);
    const std::uint8_t function = in.Byte();
    const std::uint8_t address = in.Byte();
    const int replyLength = in.Byte();
    const FuzzBytes request = in.Chunk();
    const FuzzBytes buf = in.Take(kRxBufSize);
    const int count = static_cast<int>(buf.size());
    const ReplyVerdict verdict = JudgeCollection(buf.data(), count, function, address, replyLength,
                                                 request.data(), static_cast<int>(request.size()));

    const auto exceptionFunction = static_cast<std::uint8_t>(function | 0x80);
    bool exception = false;
    bool other = false;
    for (std::size_t i = 0; i + 1 < buf.size(); ++i) {
        exception = exception || (buf[i] == address && buf[i + 1] == exceptionFunction &&
                                  ClosedAt(buf, i, 5) && buf[i + 2] == verdict.exceptionCode);
        other = other ||
                (buf[i] != address && buf[i + 1] == function && buf[i] == verdict.otherAddress &&
                 ClosedAt(buf, i, static_cast<std::size_t>(replyLength)));
    }
    switch (verdict.reason) {
        case FailureReason::NoReply:
            FUZZ_CHECK(count == 0 && address != 0);
            break;
        case FailureReason::Broadcast:
            FUZZ_CHECK(count == 0 && address == 0);
            break;
        case FailureReason::Exception:
            FUZZ_CHECK(exception);
            break;
        case FailureReason::OtherAddress:
            FUZZ_CHECK(other);
            break;
        case FailureReason::Echo:
            FUZZ_CHECK(!request.empty() && std::search(buf.begin(), buf.end(), request.begin(),
                                                       request.end()) != buf.end());
            break;
        case FailureReason::BadCrc:
        case FailureReason::TooShort:
        case FailureReason::Garbage:
            FUZZ_CHECK(count > 0);
            break;
        case FailureReason::None:
        case FailureReason::PortError:
        case FailureReason::LateReply:  // named by the exchange that saw the wait, not by bytes
        case FailureReason::BadFrame:   // named by the link, which saw the gateway's framing
            FUZZ_CHECK(false);          // a judgement of bytes names neither
            break;
    }
    return 0;
}
