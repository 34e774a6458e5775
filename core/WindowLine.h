// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "core/LineOutcome.h"
#include "core/MeterLink.h"
#include "core/PortOpening.h"
#include "link/Clock.h"
#include "link/MSComm.h"
#include "link/ModbusFrames.h"

// Everything the main window does on its line: the polling reads, the address probe, a
// command's exchange and the port steps. Each call is one piece of work that touches only the
// port and the buffers and returns a value; it leaves a port error pending in the control to
// the end of the piece, then hands it back.
class WindowLine {
public:
    WindowLine(CMSComm& comm, MeterLink& link, std::uint8_t (&txFrame)[kTxFrameSize],
               std::uint8_t (&rxBuf)[kRxBufSize]);

    PollOutcome Poll(const PollRequest& request);
    ProbeOutcome Probe(const ProbeRequest& request);
    ExchangeReport Exchange(const ExchangeRequest& request);
    // One probe of the search for a meter: the framed exchange, which ends as soon as the
    // reply is in, or after `waitMs` from the end of the request (`begunWaitMs` for a reply
    // that has begun, when longer).
    ExchangeReport SweepProbe(std::uint8_t address, std::uint32_t waitMs,
                              std::uint32_t begunWaitMs = 0);
    // A piece's port error, taken: what a command checks after each step.
    std::optional<PortError> TakeError() { return m_comm.TakeError(); }

    PortOutcome Open(const PortChoice& port, OpeningSteps steps);
    // Lets go of the device after a port error, dropping what closing it says.
    void Release();
    // Closes the port, whatever it says (the window's end).
    void Close();
    PortOutcome ApplySettings(const std::string& settings);
    PortOutcome Flush();
    bool IsOpen() const { return m_comm.GetPortOpen(); }

    MeterLink& Link() { return m_link; }

private:
    // Opens a lost port again in the start-up order; a failure leaves it closed, silently.
    bool Retry(const PortChoice& port);
    ExchangeReport Read(std::uint8_t address, std::uint16_t first, std::uint16_t registers,
                        int baud);
    ExchangeReport Run(std::int16_t length, const TransactionOptions& options);

    CMSComm& m_comm;
    MeterLink& m_link;
    std::uint8_t (&m_txFrame)[kTxFrameSize];
    std::uint8_t (&m_rxBuf)[kRxBufSize];
};
