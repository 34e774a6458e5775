// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/MeterLink.h"

#include <algorithm>
#include <cstdint>

#include "link/CharacterTime.h"
#include "link/Exchange.h"
#include "link/SettingsText.h"

namespace {

bool CompleteException(const std::uint8_t* buf, int count, std::uint8_t function,
                       std::uint8_t address) {
    const auto exceptionFunction = static_cast<std::uint8_t>(function | 0x80);
    for (int i = 0; i + 5 <= count; ++i) {
        if (buf[i] == address && buf[i + 1] == exceptionFunction && CrcHolds(buf, i, 5)) {
            return true;
        }
    }
    return false;
}

}  // namespace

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

void MeterLink::Flush(ExchangeRecord* record) {
    // A closed port has nothing to discard.
    if (!m_comm.GetPortOpen()) {
        return;
    }
    if (record == nullptr) {
        FlushInput(m_comm);
        return;
    }
    record->flushes.push_back({m_clock.GetTickCount(), m_comm.GetInput()});
}

void MeterLink::Send(std::int16_t length) {
    if (length > 0 && m_comm.GetPortOpen()) {
        m_comm.SetOutput(std::vector<std::uint8_t>(m_txFrame, m_txFrame + length));
    }
}

std::int16_t MeterLink::Collect() {
    return m_comm.GetPortOpen() ? CollectReply(m_comm, m_rxBuf) : std::int16_t{0};
}

ReplyVerdict MeterLink::Judge(std::int16_t count, std::uint8_t function, std::uint8_t address,
                              std::int16_t replyLength, std::int16_t requestLength) const {
    if (!m_comm.GetPortOpen() || m_comm.HasError()) {
        return {FailureReason::PortError};
    }
    return JudgeCollection(m_rxBuf, count, function, address, replyLength, m_txFrame,
                           requestLength);
}

ExchangeRecord* MeterLink::Begin(ExchangeRecord& record, std::int16_t length) {
    m_reporting = m_observer.load();
    if (m_reporting == nullptr) {
        return nullptr;
    }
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

TransactionResult MeterLink::Transact(std::int16_t length, const TransactionOptions& options) {
    ExchangeRecord record;
    ExchangeRecord* seen = Begin(record, length);
    if (options.flush == FlushAt::BeforeRequest) {
        Flush(seen);
    }
    Send(length);
    if (options.flush == FlushAt::AfterSend) {
        Flush(seen);
    }
    if (options.waitBy == WaitBy::Sleep) {
        m_clock.Sleep(options.waitMs);
    } else {
        BusyWait(m_clock, options.waitMs);
    }

    TransactionResult result;
    if (options.collect) {
        result.count = Collect();
        if (seen != nullptr) {
            record.collected = true;
            record.received.assign(m_rxBuf, m_rxBuf + result.count);
        }
    }
    if (options.search) {
        result.found = FindResponse(m_rxBuf, result.count, options.function, options.address,
                                    options.replyLength);
        if (!result.Found()) {
            result.verdict =
                Judge(result.count, options.function, options.address, options.replyLength, length);
        }
    } else if (!m_comm.GetPortOpen() || m_comm.HasError()) {
        result.verdict = {FailureReason::PortError};
    }
    if (seen != nullptr) {
        Report(record, result, options.search);
    }
    return result;
}

TransactionResult MeterLink::TransactFramed(std::int16_t length, const FramedOptions& options) {
    ExchangeRecord record;
    ExchangeRecord* seen = Begin(record, length);
    Flush(seen);
    Send(length);

    const int baud = Baud();
    const std::uint32_t silence = InterFrameSilenceMs(baud);
    const std::uint32_t start = m_clock.GetTickCount();
    const std::uint32_t limit = CharactersMs(length, baud) + options.timeoutMs;
    TransactionResult result;
    int count = 0;
    auto onlyEcho = [&] {
        return count <= length && std::equal(m_rxBuf, m_rxBuf + count, m_txFrame);
    };
    while (m_comm.GetPortOpen() && count < kRxBufSize) {
        const std::uint32_t elapsed = m_clock.GetTickCount() - start;
        if (elapsed >= limit) {
            break;
        }
        const std::uint32_t left = limit - elapsed;
        const bool silenceEnds = count > 0 && !onlyEcho() && silence < left;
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
        const auto n = static_cast<std::int16_t>(count);
        result.found =
            FindResponse(m_rxBuf, n, options.function, options.address, options.replyLength);
        if (result.Found() ||
            CompleteException(m_rxBuf, count, options.function, options.address)) {
            break;
        }
    }
    result.count = static_cast<std::int16_t>(count);
    if (!result.Found()) {
        result.verdict =
            Judge(result.count, options.function, options.address, options.replyLength, length);
    }
    if (seen != nullptr) {
        record.collected = true;
        record.received.assign(m_rxBuf, m_rxBuf + count);
        Report(record, result, true);
    }
    return result;
}
