// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/MeterLink.h"

#include <algorithm>
#include <cstdint>

#include "link/CharacterTime.h"
#include "link/Exchange.h"
#include "link/NetworkPort.h"
#include "link/ReplyStart.h"
#include "link/SettingsText.h"

MeterLink::MeterLink(CMSComm& comm, Clock& clock, std::uint8_t (&txFrame)[kTxFrameSize],
                     std::uint8_t (&rxBuf)[kRxBufSize])
    : m_comm(comm), m_clock(clock), m_txFrame(txFrame), m_rxBuf(rxBuf) {}

std::uint32_t MeterLink::InterFrameSilenceMs(int baud) {
    // Never below 20 ms, which USB adapters need.
    return std::max<std::uint32_t>(FrameGapMs(baud), 20);
}

int MeterLink::Baud() const {
    const std::optional<LineSettings> settings = ParseSettingsText(m_comm.GetSettings());
    return settings ? settings->baud : 9600;
}

std::int16_t MeterLink::Find(const std::uint8_t* buf, std::size_t count, const Missed& missed) {
    const auto n = static_cast<std::int16_t>(std::min<std::size_t>(count, kRxBufSize));
    return FindResponse(buf, n, missed.function, missed.address, missed.replyLength);
}

std::size_t MeterLink::Flush(ExchangeRecord* record, const std::optional<Missed>& missed,
                             std::optional<LateHit>& late) {
    // A closed port has nothing to discard.
    if (!m_comm.GetPortOpen()) {
        return 0;
    }
    std::vector<std::uint8_t> discarded = m_comm.GetInput();
    const std::size_t count = discarded.size();
    if (missed && !late) {
        if (const std::int16_t at = Find(discarded.data(), discarded.size(), *missed); at >= 0) {
            late = LateHit{*missed, true, at};
        }
    }
    if (record != nullptr) {
        record->flushes.push_back({m_clock.GetTickCount(), std::move(discarded)});
    }
    return count;
}

void MeterLink::Send(std::int16_t length) {
    if (length > 0 && m_comm.GetPortOpen()) {
        m_comm.SetOutput(std::vector<std::uint8_t>(m_txFrame, m_txFrame + length));
    }
}

void MeterLink::Wait(const TransactionOptions& options,
                     std::vector<std::pair<std::uint32_t, int>>* arrivals) {
    if (options.waitBy == WaitBy::Sleep) {
        m_clock.Sleep(options.waitMs);
        return;
    }
    if (arrivals == nullptr) {
        BusyWait(m_clock, options.waitMs);
        return;
    }
    // The same wait, woken by each arrival rather than looking every millisecond: when the
    // count of bytes waiting grows is when bytes arrived. The control holds what came, nothing
    // is taken, so the collection and the wire stay as they are. While fewer bytes are in than
    // the reply has, the rest cannot come sooner than the wire carries it: that long it sleeps
    // (rounded down) once each time bytes came, so a reply paced character by character
    // wakes it a few times, not once a character.
    const std::uint32_t characterMicros = CharacterMicros(Baud());
    const std::uint32_t start = m_clock.GetTickCount();
    int seen = m_comm.GetInBufferCount();
    arrivals->push_back({start, seen});
    bool cameJustNow = false;
    for (;;) {
        const std::uint32_t elapsed = m_clock.GetTickCount() - start;
        if (elapsed >= options.waitMs) {
            return;
        }
        const std::uint32_t left = options.waitMs - elapsed;
        if (std::exchange(cameJustNow, false) && seen < options.replyLength) {
            const auto missing = static_cast<std::uint64_t>(options.replyLength - seen);
            const auto restMs = static_cast<std::uint32_t>(missing * characterMicros / 1000);
            if (restMs > 0) {
                m_clock.Sleep(std::min(restMs, left));
                const int waiting = m_comm.GetInBufferCount();
                if (waiting != seen) {
                    seen = waiting;
                    arrivals->push_back({m_clock.GetTickCount(), waiting});
                }
                continue;
            }
        }
        if (!m_comm.WaitForMoreInput(static_cast<std::size_t>(std::max(seen, 0)), left)) {
            if (!m_comm.GetPortOpen()) {
                // Gone meanwhile: nothing more will come, the wait runs out all the same.
                const std::uint32_t spent = m_clock.GetTickCount() - start;
                if (spent < options.waitMs) {
                    BusyWait(m_clock, options.waitMs - spent);
                }
                return;
            }
            continue;
        }
        const int waiting = m_comm.GetInBufferCount();
        if (waiting != seen) {
            seen = waiting;
            cameJustNow = true;
            arrivals->push_back({m_clock.GetTickCount(), waiting});
        }
    }
}

std::int16_t MeterLink::Collect() {
    return m_comm.GetPortOpen() ? CollectReply(m_comm, m_rxBuf) : std::int16_t{0};
}

ReplyVerdict MeterLink::Judge(std::int16_t count, std::uint8_t function, std::uint8_t address,
                              std::int16_t replyLength, std::int16_t requestLength) const {
    if (!m_comm.GetPortOpen() || m_comm.HasError()) {
        return PortErrorVerdict();
    }
    return JudgeCollection(m_rxBuf, count, function, address, replyLength, m_txFrame,
                           requestLength);
}

ReplyVerdict MeterLink::PortErrorVerdict() const {
    // A gateway's connection is told in other words than a serial port.
    return {FailureReason::PortError, 0, 0, 0, IsNetworkPortName(m_comm.DeviceName())};
}

ExchangeRecord* MeterLink::Begin(ExchangeRecord& record, std::int16_t length) {
    ++m_sequence;
    m_reporting = m_observer.load();
    if (m_reporting == nullptr) {
        return nullptr;
    }
    record.sequence = m_sequence;
    record.startMs = m_clock.GetTickCount();
    record.request.assign(m_txFrame, m_txFrame + std::max<std::int16_t>(length, 0));
    return &record;
}

void MeterLink::Report(ExchangeRecord& record, const TransactionResult& result, bool searched) {
    record.endMs = m_clock.GetTickCount();
    record.searched = searched;
    record.found = result.found;
    record.verdict = result.verdict;
    m_reporting->OnExchange(record);
}

namespace {

// The round trip: from the request's end on the wire to when the count of bytes waiting
// first reached `target`; none when they were there before the wait.
std::optional<std::uint32_t> RoundTrip(const std::vector<std::pair<std::uint32_t, int>>& arrivals,
                                       int target, std::uint32_t requestEnd,
                                       std::uint32_t collectedAt) {
    if (target <= 0 || arrivals.empty() || arrivals.front().second >= target) {
        return std::nullopt;
    }
    std::uint32_t at = collectedAt;
    for (const auto& [tick, count] : arrivals) {
        if (count >= target) {
            at = tick;
            break;
        }
    }
    const auto sinceRequest = static_cast<std::int32_t>(at - requestEnd);
    return static_cast<std::uint32_t>(std::max(sinceRequest, 0));
}

}  // namespace

void MeterLink::TakeNotes(ExchangeRecord* record, TransactionResult& result,
                          const std::optional<Missed>& missed, std::optional<LateHit>& late,
                          bool flushed) {
    for (LineNote& note : m_comm.TakeNotes()) {
        switch (note.kind) {
            case LineNote::Kind::LateReply:
                if (missed && !late && note.request == missed->request &&
                    Find(note.bytes.data(), note.bytes.size(), *missed) == 0) {
                    late = LateHit{*missed, flushed, -1, std::move(note.bytes)};
                }
                break;
            case LineNote::Kind::BadFrame:
                result.badFrame = true;
                if (record != nullptr) {
                    record->badFrames.push_back(std::move(note.bytes));
                }
                break;
        }
    }
}

void MeterLink::Missing(TransactionResult& result, const std::optional<LateHit>& late,
                        std::uint8_t function, std::uint8_t address, std::int16_t replyLength,
                        std::uint32_t waitMs, std::int16_t length) {
    result.verdict = Judge(result.count, function, address, replyLength, length);
    // What a gateway sent outside its framing explains a missing reply better than silence.
    if (result.badFrame && (result.verdict.reason == FailureReason::NoReply ||
                            result.verdict.reason == FailureReason::Garbage)) {
        result.verdict = {FailureReason::BadFrame};
    }
    // The meter still answering the exchange before explains what else came, except a port
    // that failed and a refusal of this request.
    if (late && result.verdict.reason != FailureReason::PortError &&
        result.verdict.reason != FailureReason::Exception) {
        result.verdict = {FailureReason::LateReply, 0, late->missed.address, late->missed.waitMs,
                          IsNetworkPortName(m_comm.DeviceName())};
    }
    m_missed =
        Missed{m_sequence,
               function,
               address,
               replyLength,
               waitMs,
               std::vector<std::uint8_t>(m_txFrame, m_txFrame + std::max<std::int16_t>(length, 0))};
}

void MeterLink::Taken(const TransactionResult& result, std::optional<LateHit>& late) {
    // The same bytes answer an identical request: on RTU nothing tells the two apart, and the
    // reply is this exchange's.
    if (late && result.Found() && !late->flushed && late->at == result.found) {
        late.reset();
    }
}

void MeterLink::Mark(ExchangeRecord& record, const std::optional<LateHit>& late) {
    if (late) {
        record.lateReplyOf =
            ExchangeRecord::LateReply{late->missed.sequence, late->flushed, late->at, late->frame};
    }
}

TransactionResult MeterLink::Transact(std::int16_t length, const TransactionOptions& options) {
    ExchangeRecord record;
    ExchangeRecord* seen = Begin(record, length);
    const std::optional<Missed> missed = std::exchange(m_missed, std::nullopt);
    std::optional<LateHit> late;
    TransactionResult result;
    if (options.flush == FlushAt::BeforeRequest) {
        Flush(seen, missed, late);
        TakeNotes(seen, result, missed, late, true);
    }
    Send(length);
    const std::uint32_t requestEnd =
        seen != nullptr ? m_clock.GetTickCount() + CharactersMs(length, Baud()) : 0;
    if (options.flush == FlushAt::AfterSend) {
        Flush(seen, missed, late);
        TakeNotes(seen, result, missed, late, true);
    }
    std::vector<std::pair<std::uint32_t, int>> arrivals;
    const bool watch = seen != nullptr && options.collect && m_comm.GetPortOpen();
    Wait(options, watch ? &arrivals : nullptr);

    if (options.collect) {
        result.count = Collect();
        TakeNotes(seen, result, missed, late, false);
        if (missed && !late) {
            const std::int16_t at = Find(m_rxBuf, static_cast<std::size_t>(result.count), *missed);
            if (at >= 0) {
                late = LateHit{*missed, false, at, {}};
            }
        }
        if (seen != nullptr) {
            record.collected = true;
            record.received.assign(m_rxBuf, m_rxBuf + result.count);
        }
    }
    if (options.search) {
        result.found = FindResponse(m_rxBuf, result.count, options.function, options.address,
                                    options.replyLength);
        Taken(result, late);
        if (!result.Found()) {
            Missing(result, late, options.function, options.address, options.replyLength,
                    options.waitMs, length);
        }
    } else if (!m_comm.GetPortOpen() || m_comm.HasError()) {
        result.verdict = PortErrorVerdict();
    }
    if (seen != nullptr) {
        Mark(record, late);
        // A reply's round trip: the one found, or an exception reply, which ends what came.
        const int target = result.Found() ? result.found + options.replyLength
                           : result.verdict.reason == FailureReason::Exception ? result.count
                                                                               : 0;
        record.roundTripMs = RoundTrip(arrivals, target, requestEnd, m_clock.GetTickCount());
        Report(record, result, options.search);
    }
    return result;
}

void MeterLink::Discard() {
    ExchangeRecord record;
    ExchangeRecord* seen = Begin(record, 0);
    const std::optional<Missed> missed = std::exchange(m_missed, std::nullopt);
    std::optional<LateHit> late;
    TransactionResult nothing;
    Flush(seen, missed, late);
    TakeNotes(seen, nothing, missed, late, true);
    if (seen != nullptr) {
        Mark(record, late);
        if (!m_comm.GetPortOpen() || m_comm.HasError()) {
            nothing.verdict = PortErrorVerdict();
        }
        Report(record, nothing, false);
    }
}

TransactionResult MeterLink::TransactFramed(std::int16_t length, const FramedOptions& options) {
    ExchangeRecord record;
    ExchangeRecord* seen = Begin(record, length);
    const std::optional<Missed> missed = std::exchange(m_missed, std::nullopt);
    std::optional<LateHit> late;
    TransactionResult result;
    result.discarded =
        static_cast<std::int16_t>(std::min<std::size_t>(Flush(seen, missed, late), kRxBufSize));
    TakeNotes(seen, result, missed, late, true);
    Send(length);

    const int baud = Baud();
    const std::uint32_t silence = InterFrameSilenceMs(baud);
    const std::uint32_t start = m_clock.GetTickCount();
    const std::uint32_t limit = CharactersMs(length, baud) + options.timeoutMs;
    const std::uint32_t begunLimit =
        CharactersMs(length, baud) + std::max(options.timeoutMs, options.begunTimeoutMs);
    const int requestLength = std::max<int>(length, 0);
    const ExpectedReply expected = ExpectReply(m_txFrame, requestLength, options.function,
                                               options.address, options.replyLength);
    int count = 0;
    ReplyProgress progress = ReplyProgress::Awaited;
    while (m_comm.GetPortOpen() && count < kRxBufSize) {
        const std::uint32_t elapsed = m_clock.GetTickCount() - start;
        const std::uint32_t until = progress == ReplyProgress::Begun ? begunLimit : limit;
        if (elapsed >= until) {
            break;
        }
        const std::uint32_t left = until - elapsed;
        // Only bytes that cannot begin the reply end the wait on a silence.
        const bool silenceEnds = progress == ReplyProgress::Foreign && silence < left;
        if (!m_comm.WaitForInput(silenceEnds ? silence : left)) {
            if (silenceEnds) {
                break;
            }
            continue;
        }
        const std::vector<std::uint8_t> input = m_comm.GetInput();
        const auto take = std::min<std::size_t>(input.size(), kRxBufSize - count);
        std::copy_n(input.begin(), take, m_rxBuf + count);
        count += static_cast<int>(take);
        progress = ProgressOf(m_rxBuf, count, expected, m_txFrame, requestLength);
        if (progress == ReplyProgress::Complete) {
            break;
        }
    }
    result.count = static_cast<std::int16_t>(count);
    result.found =
        FindResponse(m_rxBuf, result.count, options.function, options.address, options.replyLength);
    TakeNotes(seen, result, missed, late, false);
    if (missed && !late) {
        if (const std::int16_t at = Find(m_rxBuf, static_cast<std::size_t>(count), *missed);
            at >= 0) {
            late = LateHit{*missed, false, at, {}};
        }
    }
    Taken(result, late);
    if (!result.Found()) {
        Missing(result, late, options.function, options.address, options.replyLength,
                options.timeoutMs, length);
    }
    if (seen != nullptr) {
        // The reply's last byte came with the input that completed it (a reply found, or an
        // exception reply); the request left the wire at the end of its characters.
        if (progress == ReplyProgress::Complete &&
            (result.Found() || result.verdict.reason == FailureReason::Exception)) {
            const auto since = static_cast<std::int32_t>(m_clock.GetTickCount() - start -
                                                         CharactersMs(length, baud));
            record.roundTripMs = static_cast<std::uint32_t>(std::max(since, 0));
        }
        Mark(record, late);
        record.collected = true;
        record.received.assign(m_rxBuf, m_rxBuf + count);
        Report(record, result, true);
    }
    return result;
}
