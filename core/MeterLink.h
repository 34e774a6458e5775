// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/ExchangeObserver.h"
#include "core/FailureReason.h"
#include "link/Clock.h"
#include "link/MSComm.h"
#include "link/ModbusFrames.h"

// When the receive buffer is emptied around the request.
enum class FlushAt {
    None,           // keep late bytes: the search skips them (the polling reads)
    BeforeRequest,  // the usual exchange
    AfterSend,      // the multiplier refresh: request first, then the flush
};

// How the program waits for the reply.
enum class WaitBy {
    BusyWait,  // the fixed wait on the tick count
    Sleep,     // a plain sleep of the thread (the energy clear)
};

struct TransactionOptions {
    FlushAt flush = FlushAt::BeforeRequest;
    WaitBy waitBy = WaitBy::BusyWait;
    std::uint32_t waitMs = 300;
    bool collect = true;
    bool search = true;  // false: the caller judges the count alone
    // What to find: the reply's function, the slave address and the reply length.
    std::uint8_t function = 0;
    std::uint8_t address = 0;
    std::int16_t replyLength = 0;
};

struct TransactionResult {
    std::int16_t found = -1;  // position of the reply in the receive buffer, -1 for none
    std::int16_t count = 0;   // bytes collected (0 when not collected)
    // Bytes the flush before a framed request threw away: nothing this exchange asked for.
    std::int16_t discarded = 0;
    ReplyVerdict verdict{FailureReason::None};
    // A Modbus TCP gateway sent bytes that made no frame during the exchange (dropped by the
    // line, so they are not among the bytes collected).
    bool badFrame = false;

    bool Found() const { return found >= 0; }
};

// The framed mode, for callers not bound to the fixed waits.
struct FramedOptions {
    std::uint8_t function = 0;
    std::uint8_t address = 0;
    std::int16_t replyLength = 0;
    std::uint32_t timeoutMs = 1000;  // from the end of the request on the wire
    // A reply begun by the timeout is waited for until this (from the same point), when it
    // is longer: a short wait ends only a silence.
    std::uint32_t begunTimeoutMs = 0;
};

// The one home of an exchange with the meter: flush, send, wait, collect and search on the
// caller's port, clock and buffers (held by reference).
class MeterLink : public ExchangeObserverSeat {
public:
    MeterLink(CMSComm& comm, Clock& clock, std::uint8_t (&txFrame)[kTxFrameSize],
              std::uint8_t (&rxBuf)[kRxBufSize]);

    // The request of `length` bytes already built in the request buffer, with fixed waits.
    // When the whole reply of the exchange before, which found none in its wait, turns up
    // here (in the flush or the collection), a failure of this one is a late reply.
    TransactionResult Transact(std::int16_t length, const TransactionOptions& options);
    // Empties the receive buffer of the open port on its own (a command's ending); an
    // observer hears of it as an exchange without a request.
    void Discard();

    // Flush, send, then read until the expected reply or a complete exception reply to this
    // request has arrived, bytes of the reply's length with a bad CRC, or the timeout. A
    // reply that has begun (link/ReplyStart.h) is waited for however it is cut up; only bytes
    // that cannot begin it end the collection sooner, after a silence of max(3.5 characters,
    // 20 ms). As with the fixed waits, the whole reply of a framed exchange before that found
    // none, met in the flush or among the bytes, makes a failure of this one a late reply.
    TransactionResult TransactFramed(std::int16_t length, const FramedOptions& options);

    // Every exchange is reported to the observer while one is attached (nullptr detaches).
    // Attaching may happen on another thread than the exchanges; the observer is then called
    // on the exchanges' thread.
    void SetObserver(ExchangeObserver* observer) override { m_observer.store(observer); }
    ExchangeObserver* Observer() const override { return m_observer.load(); }

    // The silence that ends a framed collection of bytes that cannot begin the reply, for a
    // baud rate.
    static std::uint32_t InterFrameSilenceMs(int baud);

private:
    // An exchange that found no reply in its fixed wait: what its reply looks like.
    struct Missed {
        std::uint64_t sequence = 0;
        std::uint8_t function = 0;
        std::uint8_t address = 0;
        std::int16_t replyLength = 0;
        std::uint32_t waitMs = 0;
        std::vector<std::uint8_t> request;
    };
    // Where the reply of the exchange before turned up in this one.
    struct LateHit {
        Missed missed;
        bool flushed = false;
        std::int16_t at = 0;                // -1: told by the line, not among the bytes
        std::vector<std::uint8_t> frame{};  // then the reply the line kept out
    };
    // Empties the receive buffer; a missed reply among what it threw away is noted in `late`.
    // Returns how many bytes it threw away.
    std::size_t Flush(ExchangeRecord* record, const std::optional<Missed>& missed,
                      std::optional<LateHit>& late);
    // What the line noticed beside its bytes: a gateway's late reply to the missed exchange
    // goes into `late` (flushed: met before the request went out), a bad frame into the result.
    void TakeNotes(ExchangeRecord* record, TransactionResult& result,
                   const std::optional<Missed>& missed, std::optional<LateHit>& late, bool flushed);
    // A failed search: the verdict, a late reply first; the exchange is then the one missed.
    void Missing(TransactionResult& result, const std::optional<LateHit>& late,
                 std::uint8_t function, std::uint8_t address, std::int16_t replyLength,
                 std::uint32_t waitMs, std::int16_t length);
    // A late reply found where this exchange's reply is found is that reply.
    static void Taken(const TransactionResult& result, std::optional<LateHit>& late);
    static void Mark(ExchangeRecord& record, const std::optional<LateHit>& late);
    void Send(std::int16_t length);
    // The fixed wait; with `arrivals`, the count of bytes waiting is watched, not taken.
    void Wait(const TransactionOptions& options,
              std::vector<std::pair<std::uint32_t, int>>* arrivals);
    std::int16_t Collect();
    ReplyVerdict PortErrorVerdict() const;
    ReplyVerdict Judge(std::int16_t count, std::uint8_t function, std::uint8_t address,
                       std::int16_t replyLength, std::int16_t requestLength) const;
    // The record to fill when an observer listens, else nullptr (nothing is recorded).
    ExchangeRecord* Begin(ExchangeRecord& record, std::int16_t length);
    void Report(ExchangeRecord& record, const TransactionResult& result, bool searched);
    int Baud() const;
    // Where the missed reply starts in the bytes, or -1.
    static std::int16_t Find(const std::uint8_t* buf, std::size_t count, const Missed& missed);

    CMSComm& m_comm;
    Clock& m_clock;
    std::uint8_t (&m_txFrame)[kTxFrameSize];
    std::uint8_t (&m_rxBuf)[kRxBufSize];
    std::atomic<ExchangeObserver*> m_observer{nullptr};
    // The observer taken for the exchange in progress: it hears the end of what it saw begin.
    ExchangeObserver* m_reporting = nullptr;
    std::uint64_t m_sequence = 0;
    std::optional<Missed> m_missed;  // the exchange before, when it found no reply
};
