// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/FailureReason.h"
#include "core/MeterLink.h"
#include "link/Clock.h"
#include "link/MSComm.h"
#include "link/ModbusFrames.h"
#include "link/PortError.h"
#include "link/SerialBackend.h"

namespace cli {

// What one request to the meter came to.
struct ExchangeOutcome {
    bool ok = false;
    ReplyVerdict verdict{FailureReason::NoReply};
    std::optional<PortError> portError;  // for FailureReason::PortError
    std::vector<std::uint8_t> reply;     // the reply frame, when ok
    std::uint32_t elapsedMs = 0;         // from the first request to the end, all attempts
    bool echoed = false;                 // the request came back ahead of the reply
    int attempts = 0;
    int requestLength = 0;
    // Bytes no answer to this request explains: thrown away before it went out, or collected
    // beside its reply or instead of one (of the last attempt).
    int stray = 0;
    std::vector<std::uint8_t> request;             // the last request sent
    std::chrono::system_clock::time_point sentAt;  // when it went out

    // The data bytes of a read reply.
    const std::uint8_t* Data() const { return reply.data() + 3; }
};

// The meter's line as meterctl uses it: one port, the link's framed mode for every exchange.
class MeterSession {
public:
    MeterSession(SerialBackend& backend, Clock& clock);
    MeterSession(const MeterSession&) = delete;
    MeterSession& operator=(const MeterSession&) = delete;

    std::optional<PortError> Open(const std::string& device, int baud, int parity);
    // New line settings on the open port.
    std::optional<PortError> SetLine(int baud, int parity);
    void Close();
    bool IsOpen() const { return m_comm.GetPortOpen(); }
    const std::string& Device() const { return m_device; }
    int Baud() const { return m_baud; }
    int Parity() const { return m_parity; }
    // Told of every exchange from now on (nullptr: none); the exchanges stay as they are.
    void SetObserver(ExchangeObserver* observer) { m_link.SetObserver(observer); }
    ExchangeObserver* Observer() const { return m_link.Observer(); }

    // Holding registers; a read without a valid reply is tried `retries` more times, unless the
    // meter refused it with an exception or the port failed.
    ExchangeOutcome Read(std::uint8_t address, std::uint16_t start, std::uint16_t count,
                         std::uint32_t timeoutMs, int retries);
    // A read without retries whose reply must come alone: once it is in, the line is listened
    // to for as long again as the reply took plus `listenMs`, and *extra counts the bytes
    // heard then (thrown away), as a second meter at the address would send.
    ExchangeOutcome ReadAlone(std::uint8_t address, std::uint16_t start, std::uint16_t count,
                              std::uint32_t timeoutMs, std::uint32_t listenMs, int* extra);
    // Called with the request just before it goes out, once the line is ready for it.
    using BeforeSend = std::function<void(const std::vector<std::uint8_t>& request)>;

    // Writes, each sent once.
    ExchangeOutcome WriteSingle(std::uint8_t address, std::uint16_t reg, std::uint16_t value,
                                std::uint32_t timeoutMs, const BeforeSend& beforeSend = {});
    ExchangeOutcome WriteRatio(std::uint8_t address, std::uint16_t reg, std::uint16_t ratio,
                               std::uint32_t timeoutMs, const BeforeSend& beforeSend = {});

private:
    ExchangeOutcome Exchange(std::int16_t length, std::uint8_t function, std::uint8_t address,
                             std::int16_t replyLength, std::uint32_t timeoutMs,
                             const BeforeSend& beforeSend = {});
    // 3.5 characters of silence after the last reply before the next request.
    void KeepFrameGap();

    CMSComm m_comm;
    Clock& m_clock;
    std::uint8_t m_tx[kTxFrameSize] = {};
    std::uint8_t m_rx[kRxBufSize] = {};
    MeterLink m_link;
    std::string m_device;
    int m_baud = 9600;
    int m_parity = 0;
    std::optional<std::uint32_t> m_lastReplyTick;
};

}  // namespace cli
