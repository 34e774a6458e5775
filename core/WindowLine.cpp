// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/WindowLine.h"

#include <algorithm>
#include <cstring>

#include "core/ExchangeWait.h"
#include "link/Exchange.h"
#include "meter/MeterMap.h"

namespace {

using meter::kCurrStatusIndex;
using meter::kMeasureBlock;
using meter::kMeasureRegisters;
using meter::kProbeRegisters;
using meter::kSystemBlock;
using meter::kSystemRegisters;
using meter::kVoltStatusIndex;

constexpr int kMeasureDataBytes = 2 * kMeasureRegisters;
// The receive trace covers the first 85 bytes of the buffer, wherever the reply starts.
constexpr int kRxTraceBytes = 85;

}  // namespace

WindowLine::WindowLine(CMSComm& comm, MeterLink& link, std::uint8_t (&txFrame)[kTxFrameSize],
                       std::uint8_t (&rxBuf)[kRxBufSize])
    : m_comm(comm), m_link(link), m_txFrame(txFrame), m_rxBuf(rxBuf) {}

ExchangeReport WindowLine::Run(std::int16_t length, const TransactionOptions& options) {
    ExchangeReport report;
    report.result = m_link.Transact(length, options);
    report.requestTrace = length > 0 ? HexTrace(m_txFrame, length) : std::string();
    report.collected = options.collect;
    std::copy_n(m_rxBuf, report.head.size(), report.head.begin());
    return report;
}

ExchangeReport WindowLine::Read(std::uint8_t address, std::uint16_t first, std::uint16_t registers,
                                int baud) {
    // Polling reads do not flush: late bytes of an earlier reply are skipped by the search.
    const std::int16_t length = BuildReadRequest(m_txFrame, address, first, registers);
    TransactionOptions options;
    options.flush = FlushAt::None;
    options.function = kFnReadHolding;
    options.address = address;
    options.replyLength = ReadReplyLength(registers);
    options.waitMs = ExchangeWaitMs(kReplyWaitMs, length, options.replyLength, baud);
    return Run(length, options);
}

bool WindowLine::Retry(const PortChoice& port) {
    if (OpenPort(m_comm, port, OpeningSteps::Startup)) {
        return true;
    }
    // Still away: the one message was shown when the port was lost.
    m_comm.SetPortOpen(false);
    (void)m_comm.TakeError();
    return false;
}

PollOutcome WindowLine::Poll(const PollRequest& request) {
    PollOutcome out;
    if (request.retry) {
        out.reopened = Retry(*request.retry);
    }
    meter::SettingsBlock settings = request.known;
    settings.address = request.address;
    int powerScale = request.powerScale;
    out.settings = Read(request.address, kSystemBlock, kSystemRegisters, request.baud);
    if (out.settings.result.Found()) {
        std::array<std::uint8_t, 38> data{};
        std::memcpy(data.data(), m_rxBuf + out.settings.result.found + 3, data.size());
        out.settingsData = data;
        settings = meter::ParseSettingsBlock(data.data());
        powerScale = meter::kPowerScaleAfterSettingsRead;
    }
    // The measurement read goes to the address the settings block names, when it came.
    out.measurement = Read(settings.address, kMeasureBlock, kMeasureRegisters, request.baud);
    if (out.measurement.result.Found()) {
        const int at = out.measurement.result.found + 3;
        if (at + kMeasureDataBytes <= kRxBufSize) {
            out.reading = meter::BuildReading(settings, m_rxBuf + at, powerScale);
            out.receiveTrace = HexTrace(m_rxBuf, kRxTraceBytes);
            // Bytes past what this collection delivered are left over from an older
            // reception and say nothing about the meter now.
            if (out.measurement.result.count > kCurrStatusIndex) {
                out.alarms = AlarmBytes{m_rxBuf[kVoltStatusIndex], m_rxBuf[kCurrStatusIndex]};
            }
        }
    }
    out.settingsInForce = settings;
    out.portError = m_comm.TakeError();
    return out;
}

ProbeOutcome WindowLine::Probe(const ProbeRequest& request) {
    ProbeOutcome out;
    if (request.retry) {
        out.reopened = Retry(*request.retry);
        if (!out.reopened) {
            // Without a port a probe proves nothing: the scan waits at its address.
            return out;
        }
    }
    const std::int16_t length =
        BuildReadRequest(m_txFrame, request.address, kSystemBlock, kProbeRegisters);
    TransactionOptions options;
    options.flush = FlushAt::BeforeRequest;
    options.function = kFnReadHolding;
    options.address = request.address;
    options.replyLength = ReadReplyLength(kProbeRegisters);
    options.waitMs = ExchangeWaitMs(kReplyWaitMs, length, options.replyLength, request.baud);
    out.probe = Run(length, options);
    out.probed = true;
    out.portError = m_comm.TakeError();
    return out;
}

ExchangeReport WindowLine::Exchange(const ExchangeRequest& request) {
    const std::size_t length = std::min(request.frame.size(), std::size(m_txFrame));
    std::copy_n(request.frame.begin(), length, m_txFrame);
    ExchangeReport report = Run(static_cast<std::int16_t>(length), request.options);
    if (report.result.Found() && request.options.search && request.options.replyLength > 0) {
        const std::uint8_t* start = m_rxBuf + report.result.found;
        report.reply.assign(start, start + request.options.replyLength);
    }
    return report;
}

ExchangeReport WindowLine::SweepProbe(std::uint8_t address, std::uint32_t waitMs,
                                      std::uint32_t begunWaitMs) {
    const std::int16_t length = BuildReadRequest(m_txFrame, address, kSystemBlock, kProbeRegisters);
    FramedOptions options;
    options.function = kFnReadHolding;
    options.address = address;
    options.replyLength = ReadReplyLength(kProbeRegisters);
    options.timeoutMs = waitMs;
    options.begunTimeoutMs = begunWaitMs;
    ExchangeReport report;
    report.result = m_link.TransactFramed(length, options);
    report.requestTrace = HexTrace(m_txFrame, length);
    report.collected = true;
    std::copy_n(m_rxBuf, report.head.size(), report.head.begin());
    return report;
}

PortOutcome WindowLine::Open(const PortChoice& port, OpeningSteps steps) {
    PortOutcome out;
    out.ok = OpenPort(m_comm, port, steps);
    out.portError = m_comm.TakeError();
    return out;
}

void WindowLine::Release() {
    if (m_comm.GetPortOpen()) {
        m_comm.SetPortOpen(false);
    }
    (void)m_comm.TakeError();
}

void WindowLine::Close() {
    m_comm.SetPortOpen(false);
    (void)m_comm.TakeError();
}

PortOutcome WindowLine::ApplySettings(const std::string& settings) {
    PortOutcome out;
    out.ok = m_comm.SetSettings(settings);
    out.portError = m_comm.TakeError();
    return out;
}

PortOutcome WindowLine::Flush() {
    PortOutcome out;
    // Through the link, so that an observer sees what the flush throws away.
    m_link.Discard();
    out.portError = m_comm.TakeError();
    return out;
}
