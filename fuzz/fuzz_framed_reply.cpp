// SPDX-License-Identifier: GPL-3.0-or-later
// The framed exchange of the meter core on the fake line: a request goes out and whatever
// the input says comes back, in pieces, at any time. The exchange ends within its time
// limit, before it only on a reply or on bytes that cannot begin one, never reports a reply
// the search does not find, and names a reason when it finds none.
// Input: function, address, reply length, timeout (16 bits, ms), baud index, observer flag,
// stale bytes (chunk), the request (chunk, at most 20 bytes), then arrivals: a delay (16 bits,
// ms after the send) and a chunk, repeated.

#include <utility>

#include "core/MeterLink.h"
#include "fuzz/FuzzSeeds.h"
#include "link/CharacterTime.h"
#include "link/ReplyStart.h"
#include "link/SettingsText.h"
#include "tests/support/FakeSerialBackend.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/WorkedFrames.h"

namespace {

constexpr int kBauds[] = {1200, 2400, 4800, 9600, 19200};

struct Keeper final : ExchangeObserver {
    std::vector<ExchangeRecord> records;
    void OnExchange(const ExchangeRecord& record) override { records.push_back(record); }
};

FuzzBytes Seed(const FuzzBytes& request, std::int16_t replyLength,
               const std::vector<std::pair<std::uint16_t, FuzzBytes>>& arrivals) {
    FuzzWriter seed;
    seed.Byte(request[1]).Byte(request[0]).Byte(static_cast<std::uint8_t>(replyLength));
    seed.Word(1000).Byte(3).Byte(1).Chunk({}).Chunk(request);
    for (const auto& [delay, bytes] : arrivals) {
        seed.Word(delay).Chunk(bytes);
    }
    return seed.Bytes();
}

std::vector<FuzzBytes> Seeds() {
    const FuzzBytes poll = WorkedBytes("poll system block");
    const FuzzBytes reply = ReadReply(1, FuzzBytes(38, 0x33));
    const FuzzBytes head(reply.begin(), reply.begin() + 20);
    const FuzzBytes tail(reply.begin() + 20, reply.end());
    const FuzzBytes baud = WorkedBytes("baud 19200");
    const FuzzBytes pt = WorkedBytes("PT 100");
    return {
        Seed(poll, 43, {{40, reply}}),
        Seed(poll, 43, {{5, poll}, {40, reply}}),   // an adapter's echo first
        Seed(poll, 43, {{30, head}, {500, tail}}),  // split by a long silence
        Seed(poll, 43, {{30, head}, {45, tail}}),   // split, but within the silence
        Seed(poll, 43, {{1500, reply}}),            // too late
        Seed(poll, 43, {{20, WithCrc({0x01, 0x83, 0x02})}}),
        Seed(poll, 43, {{20, ReadReply(2, FuzzBytes(38, 0))}}),
        Seed(baud, 8, {{20, baud}}),
        Seed(pt, 8, {{20, WorkedBytes("PT 100 confirmed")}}),
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIfAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzReader in(data, size);
    FramedOptions options;
    options.function = in.Byte();
    options.address = in.Byte();
    options.replyLength = in.Byte();
    options.timeoutMs = in.Word() % 3000;
    const int baud = kBauds[in.Byte() % std::size(kBauds)];
    const bool observed = (in.Byte() & 1) != 0;
    const FuzzBytes stale = in.Chunk();
    const FuzzBytes request = in.Take(in.Byte() % (kTxFrameSize + 1));
    std::vector<FakeSerialBackend::Arrival> arrivals;
    while (!in.Empty()) {
        const std::uint16_t delay = in.Word();
        arrivals.push_back({delay, in.Chunk()});
    }

    VirtualClock clock;
    clock.Set(0xFFFFF000u);  // the tick count wraps during the exchange
    FakeSerialBackend line(clock);
    line.SetResponder([&arrivals](const std::vector<std::uint8_t>&, const LineSettings&) {
        return std::exchange(arrivals, {});
    });
    CMSComm comm(line);
    comm.SetCommPort(1);
    FUZZ_CHECK(comm.SetSettings(SettingsText(baud, 0)) && comm.SetPortOpen(true));
    comm.SetInputLen(0);
    line.Inject(stale);

    std::uint8_t tx[kTxFrameSize] = {};
    std::uint8_t rx[kRxBufSize] = {};
    std::copy(request.begin(), request.end(), tx);
    MeterLink link(comm, clock, tx, rx);
    Keeper keeper;
    if (observed) {
        link.SetObserver(&keeper);
    }
    const std::uint32_t start = clock.GetTickCount();
    const auto length = static_cast<std::int16_t>(request.size());
    const TransactionResult result = link.TransactFramed(length, options);

    // The request on the wire, then the timeout.
    const std::uint32_t wire = CharactersMs(static_cast<std::int64_t>(request.size()), baud);
    const std::uint32_t took = clock.GetTickCount() - start;
    FUZZ_CHECK(took <= wire + options.timeoutMs);
    // Before the timeout only a reply there, or bytes that cannot begin it, end the wait.
    if (took < wire + options.timeoutMs && result.count < kRxBufSize) {
        const ExpectedReply expected =
            ExpectReply(tx, length, options.function, options.address, options.replyLength);
        const ReplyProgress progress = ProgressOf(rx, result.count, expected, tx, length);
        FUZZ_CHECK(progress == ReplyProgress::Complete || progress == ReplyProgress::Foreign);
    }
    FUZZ_CHECK(result.count >= 0 && result.count <= kRxBufSize);
    const std::int16_t found =
        FindResponse(rx, result.count, options.function, options.address, options.replyLength);
    FUZZ_CHECK(result.found == found);
    FUZZ_CHECK((result.verdict.reason == FailureReason::None) == result.Found());
    if (result.count == 0) {
        FUZZ_CHECK(result.verdict.reason ==
                   (options.address == 0 ? FailureReason::Broadcast : FailureReason::NoReply));
    }
    if (observed) {
        FUZZ_CHECK(keeper.records.size() == 1);
        const ExchangeRecord& record = keeper.records.front();
        FUZZ_CHECK(record.request == request);
        FUZZ_CHECK(record.received == FuzzBytes(rx, rx + result.count));
        FUZZ_CHECK(record.found == result.found);
        FUZZ_CHECK(record.flushes.size() == 1 && record.flushes.front().discarded == stale);
    }
    return 0;
}
