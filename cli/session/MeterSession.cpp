// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/session/MeterSession.h"

#include "core/ExchangeWait.h"
#include "core/PortOpening.h"

#include <algorithm>

#include "link/CharacterTime.h"
#include "link/Exchange.h"
#include "link/SettingsText.h"

namespace cli {

namespace {

// An exception reply: address, function | 0x80, code, CRC.
constexpr int kExceptionReplyLength = 5;

}  // namespace

MeterSession::MeterSession(SerialBackend& backend, Clock& clock)
    : m_comm(backend), m_clock(clock), m_link(m_comm, clock, m_tx, m_rx) {}

std::optional<PortError> MeterSession::Open(const std::string& device, int baud, int parity) {
    m_device = device;
    m_baud = baud;
    m_parity = parity;
    m_lastReplyTick.reset();
    if (!OpenPort(m_comm, PortChoice{1, device, baud, parity}, OpeningSteps::Reopen)) {
        return m_comm.TakeError().value_or(PortError{PortErrorKind::Other, device, 0, {}});
    }
    return std::nullopt;
}

std::optional<PortError> MeterSession::SetLine(int baud, int parity) {
    if (!m_comm.SetSettings(SettingsText(baud, parity))) {
        return m_comm.TakeError().value_or(PortError{PortErrorKind::Other, m_device, 0, {}});
    }
    m_baud = baud;
    m_parity = parity;
    return std::nullopt;
}

void MeterSession::Close() {
    m_comm.SetPortOpen(false);
    (void)m_comm.TakeError();
}

void MeterSession::KeepFrameGap() {
    if (!m_lastReplyTick) {
        return;
    }
    const std::uint32_t gap = FrameGapMs(m_baud);
    const std::uint32_t since = m_clock.GetTickCount() - *m_lastReplyTick;
    if (since < gap) {
        m_clock.Sleep(gap - since);
    }
}

ExchangeOutcome MeterSession::Exchange(std::int16_t length, std::uint8_t function,
                                       std::uint8_t address, std::int16_t replyLength,
                                       std::uint32_t timeoutMs, const BeforeSend& beforeSend) {
    KeepFrameGap();
    if (beforeSend) {
        beforeSend(std::vector<std::uint8_t>(m_tx, m_tx + std::max<std::int16_t>(length, 0)));
    }
    FramedOptions options;
    options.function = function;
    options.address = address;
    options.replyLength = replyLength;
    options.timeoutMs = FramedWaitMs(timeoutMs, replyLength, m_baud);
    const std::uint32_t start = m_clock.GetTickCount();
    const auto sentAt = std::chrono::system_clock::now();
    const TransactionResult result = m_link.TransactFramed(length, options);
    const std::uint32_t end = m_clock.GetTickCount();

    ExchangeOutcome outcome;
    outcome.attempts = 1;
    outcome.requestLength = length;
    outcome.request.assign(m_tx, m_tx + std::max<std::int16_t>(length, 0));
    outcome.sentAt = sentAt;
    outcome.elapsedMs = end - start;
    outcome.verdict = result.verdict;
    if (result.count > 0) {
        m_lastReplyTick = end;
    }
    if (result.Found()) {
        outcome.ok = true;
        outcome.reply.assign(m_rx + result.found, m_rx + result.found + replyLength);
        outcome.echoed =
            result.found >= length && std::equal(m_tx, m_tx + length, m_rx + result.found - length);
    } else if (result.verdict.reason == FailureReason::PortError) {
        outcome.portError =
            m_comm.TakeError().value_or(PortError{PortErrorKind::NotOpen, m_device, 0, {}});
    }
    const int explained = outcome.ok ? replyLength + (outcome.echoed ? length : 0)
                          : result.verdict.reason == FailureReason::Exception
                              ? kExceptionReplyLength
                              : 0;
    outcome.stray = result.discarded + std::max(result.count - explained, 0);
    return outcome;
}

ExchangeOutcome MeterSession::Read(std::uint8_t address, std::uint16_t start, std::uint16_t count,
                                   std::uint32_t timeoutMs, int retries) {
    ExchangeOutcome outcome;
    std::uint32_t elapsed = 0;
    for (int attempt = 0; attempt <= retries; ++attempt) {
        const std::int16_t length = BuildReadRequest(m_tx, address, start, count);
        outcome = Exchange(length, kFnReadHolding, address, ReadReplyLength(count), timeoutMs);
        elapsed += outcome.elapsedMs;
        outcome.attempts = attempt + 1;
        const FailureReason reason = outcome.verdict.reason;
        if (outcome.ok || reason == FailureReason::Exception ||
            reason == FailureReason::PortError) {
            break;
        }
    }
    outcome.elapsedMs = elapsed;
    return outcome;
}

ExchangeOutcome MeterSession::ReadAlone(std::uint8_t address, std::uint16_t start,
                                        std::uint16_t count, std::uint32_t timeoutMs,
                                        std::uint32_t listenMs, int* extra) {
    ExchangeOutcome outcome = Read(address, start, count, timeoutMs, 0);
    *extra = 0;
    if (outcome.ok) {
        const auto replyMs =
            static_cast<std::uint32_t>(CharacterMicros(m_baud) * outcome.reply.size() / 1000 + 1);
        m_clock.Sleep(replyMs + listenMs);
        *extra = std::max(m_comm.GetInBufferCount(), 0);
        if (*extra > 0) {
            FlushInput(m_comm);
        }
    }
    return outcome;
}

ExchangeOutcome MeterSession::WriteSingle(std::uint8_t address, std::uint16_t reg,
                                          std::uint16_t value, std::uint32_t timeoutMs,
                                          const BeforeSend& beforeSend) {
    const std::int16_t length = BuildWriteSingle(m_tx, address, reg, value);
    return Exchange(length, kFnWriteSingle, address, kWriteReplyLength, timeoutMs, beforeSend);
}

ExchangeOutcome MeterSession::WriteRatio(std::uint8_t address, std::uint16_t reg,
                                         std::uint16_t ratio, std::uint32_t timeoutMs,
                                         const BeforeSend& beforeSend) {
    const std::int16_t length = BuildWriteTwo(m_tx, address, reg, ratio, 0);
    return Exchange(length, kFnWriteMultiple, address, kWriteReplyLength, timeoutMs, beforeSend);
}

}  // namespace cli
