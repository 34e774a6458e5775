// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated meter on its pseudo-terminal, driven through the program's own port and
// exchange steps with the real clock.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/ExchangeWait.h"
#include "core/MeterLink.h"
#include "link/Clock.h"
#include "link/Exchange.h"
#include "link/MSComm.h"
#include "link/ModbusFrames.h"
#include "link/PosixSerialPort.h"
#include "link/SettingsText.h"
#include "sim/MeterSimulator.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/WorkedFrames.h"

namespace {

// Time on the wire of a request and its reply plus the meter's turnaround.
double ExchangeMs(int baud, std::size_t requestBytes, std::size_t replyBytes) {
    return static_cast<double>(requestBytes + replyBytes) * 11000.0 / baud + 5.0;
}

class SimLine : public ::testing::Test {
protected:
    void TearDown() override {
        m_comm.SetPortOpen(false);
        m_sim.reset();
    }

    void StartMeter(MeterIdentity identity) {
        m_sim = std::make_unique<MeterSimulator>(identity);
        std::string error;
        ASSERT_TRUE(m_sim->Start(&error)) << error;
        m_sim->WithModel([](MeterModel& meter) { meter.SetFrozen(true); });
    }

    void OpenHost(int baud, int parity) {
        m_comm.SetCommPortPath(m_sim->DevicePath());
        ASSERT_TRUE(m_comm.SetSettings(SettingsText(baud, parity)));
        ASSERT_TRUE(m_comm.SetPortOpen(true)) << m_comm.TakeError()->detail;
    }

    void Reconfigure(int baud, int parity) {
        ASSERT_TRUE(m_comm.SetSettings(SettingsText(baud, parity)));
    }

    // The program's exchange: flush, send, a fixed wait, collect; the bytes are judged here.
    Bytes Exchange(const Bytes& request, std::uint32_t waitMs = 300) {
        EXPECT_LE(request.size(), sizeof m_tx);
        std::copy_n(request.begin(), std::min(request.size(), sizeof m_tx), m_tx);
        TransactionOptions options;
        options.waitMs = waitMs;
        options.search = false;
        const TransactionResult result =
            m_link.Transact(static_cast<std::int16_t>(request.size()), options);
        return Bytes(m_rx, m_rx + result.count);
    }

    Bytes Collect() {
        const std::int16_t count = CollectReply(m_comm, m_rx);
        return Bytes(m_rx, m_rx + count);
    }

    static std::int16_t Find(const Bytes& got, std::uint8_t function, std::uint8_t address,
                             std::int16_t length) {
        return FindResponse(got.data(), static_cast<std::int16_t>(got.size()), function, address,
                            length);
    }

    std::unique_ptr<MeterSimulator> m_sim;
    PosixSerialPort m_port;
    CMSComm m_comm{m_port};
    SteadyClock m_clock;
    std::uint8_t m_rx[kRxBufSize] = {};
    std::uint8_t m_tx[kTxFrameSize] = {};
    MeterLink m_link{m_comm, m_clock, m_tx, m_rx};
};

TEST_F(SimLine, RepliesArePacedAtTheMetersBaudRate) {
    struct Case {
        int baud;
        int parity;
        std::uint16_t reg;
        std::uint16_t registers;
        bool completeWithinTheWait;
    };
    const Case cases[] = {
        {19200, 2, 0x0000, 41, true}, {9600, 0, 0x0000, 41, true}, {4800, 1, 0x0000, 41, true},
        {2400, 0, 0x0000, 41, false}, {2400, 2, 0x0300, 19, true}, {1200, 0, 0x0300, 19, false},
        {1200, 1, 0x0300, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.baud) + " baud, " + std::to_string(c.registers) +
                     " registers");
        StartMeter({1, c.baud, c.parity});
        OpenHost(c.baud, c.parity);
        const Bytes request = ReadRequest(1, c.reg, c.registers);
        const std::int16_t length = ReadReplyLength(c.registers);
        const double wire = ExchangeMs(c.baud, request.size(), static_cast<std::size_t>(length));

        // Half-way through its time on the wire the reply is still arriving.
        const Bytes early = Exchange(request, static_cast<std::uint32_t>(wire / 2));
        EXPECT_LT(early.size(), static_cast<std::size_t>(length));
        BusyWait(m_clock, 1000);

        const Bytes got = Exchange(request);
        if (c.completeWithinTheWait) {
            EXPECT_EQ(Find(got, 3, 1, length), 0);
        } else {
            EXPECT_LT(got.size(), static_cast<std::size_t>(length));
            EXPECT_EQ(Find(got, 3, 1, length), -1);
            // The rest follows: together they are the whole reply.
            BusyWait(m_clock, static_cast<std::uint32_t>(wire));
            Bytes whole = got;
            const Bytes rest = Collect();
            whole.insert(whole.end(), rest.begin(), rest.end());
            EXPECT_EQ(Find(whole, 3, 1, length), 0);
        }
        // The program's wait for this exchange at this rate lets the whole reply in.
        const Bytes stretched = Exchange(
            request,
            ExchangeWaitMs(kReplyWaitMs, static_cast<int>(request.size()), length, c.baud));
        EXPECT_EQ(Find(stretched, 3, 1, length), 0);
        m_comm.SetPortOpen(false);
    }
}

TEST_F(SimLine, AHostAtAnotherFramingGetsSilence) {
    struct Case {
        MeterIdentity meter;
        int hostBaud;
        int hostParity;
    };
    const Case cases[] = {
        {{1, 9600, 0}, 19200, 0}, {{1, 9600, 0}, 9600, 1}, {{1, 9600, 0}, 9600, 2},
        {{1, 9600, 1}, 9600, 2},  {{1, 9600, 2}, 9600, 0}, {{1, 2400, 1}, 9600, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SettingsText(c.meter.baud, c.meter.parity) + " meter, host " +
                     SettingsText(c.hostBaud, c.hostParity));
        StartMeter(c.meter);
        OpenHost(c.hostBaud, c.hostParity);
        EXPECT_TRUE(Exchange(ReadRequest(1, 0x0300, 19)).empty());
        EXPECT_TRUE(m_sim->Heard().empty());
        // The same meter answers a host that matches it.
        Reconfigure(c.meter.baud, c.meter.parity);
        EXPECT_EQ(Find(Exchange(ReadRequest(1, 0x0300, 19), 600), 3, 1, 43), 0);
        EXPECT_EQ(m_sim->RepliesSent(), 1);
        m_comm.SetPortOpen(false);
    }
}

TEST_F(SimLine, FaultsShowOnTheLine) {
    StartMeter({1, 9600, 0});
    OpenHost(9600, 0);
    const Bytes request = ReadRequest(1, 0x0300, 19);

    m_sim->SetFault(SimFault::NoiseBefore, 1);
    Bytes got = Exchange(request);
    EXPECT_EQ(got.size(), 46u);
    EXPECT_EQ(Find(got, 3, 1, 43), 3);

    m_sim->SetFault(SimFault::BadCrc, 1);
    got = Exchange(request);
    ASSERT_EQ(got.size(), 43u);
    EXPECT_EQ(Find(got, 3, 1, 43), -1);
    got.back() ^= 0xFF;
    EXPECT_EQ(Find(got, 3, 1, 43), 0) << "only the last CRC byte is damaged";

    m_sim->SetFault(SimFault::OtherAddress, 1);
    got = Exchange(request);
    EXPECT_EQ(Find(got, 3, 1, 43), -1);
    EXPECT_EQ(Find(got, 3, 2, 43), 0);

    m_sim->SetFault(SimFault::Exception, 1);
    got = Exchange(request);
    const Bytes exception = WithCrc({0x01, 0x83, 0x04});
    EXPECT_EQ(got, exception);

    m_sim->SetLateDelayMs(400);
    m_sim->SetFault(SimFault::Late, 1);
    EXPECT_TRUE(Exchange(request).empty());
    BusyWait(m_clock, 300);
    EXPECT_EQ(Find(Collect(), 3, 1, 43), 0);

    m_sim->SetFault(SimFault::Split, 1);
    got = Exchange(request);
    EXPECT_GT(got.size(), 0u);
    EXPECT_LT(got.size(), 43u);
    BusyWait(m_clock, 400);
    const Bytes rest = Collect();
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(Find(got, 3, 1, 43), 0);

    // Two silent requests, then the meter is back; a silenced write is not carried out.
    m_sim->SetFault(SimFault::Silence, 2);
    EXPECT_TRUE(Exchange(request).empty());
    EXPECT_TRUE(Exchange(WriteOne(1, 0x0002, 3)).empty());
    EXPECT_EQ(Find(Exchange(request), 3, 1, 43), 0);
    m_sim->WithModel([](MeterModel& meter) { EXPECT_EQ(meter.Wiring(), 0); });

    // Requests for another meter neither get an answer nor use up a fault.
    m_sim->SetFault(SimFault::Exception, 1);
    EXPECT_TRUE(Exchange(ReadRequest(7, 0x0300, 19)).empty());
    EXPECT_EQ(Exchange(request), exception);
    EXPECT_EQ(Find(Exchange(request), 3, 1, 43), 0);
}

TEST_F(SimLine, PortGoneFailsTheHostAndRemovesTheDevice) {
    for (const bool onRequest : {true, false}) {
        SCOPED_TRACE(onRequest ? "on the next request" : "unplugged");
        StartMeter({1, 9600, 0});
        OpenHost(9600, 0);
        const std::string device = m_sim->DevicePath();
        ASSERT_EQ(Find(Exchange(ReadRequest(1, 0x0300, 19)), 3, 1, 43), 0);
        if (onRequest) {
            m_sim->SetFault(SimFault::PortGone);
            EXPECT_TRUE(Exchange(ReadRequest(1, 0x0300, 19)).empty());
        } else {
            m_sim->Unplug();
            m_comm.SetOutput(ReadRequest(1, 0x0300, 19));
        }
        const auto error = m_comm.TakeError();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind, PortErrorKind::Gone);
        EXPECT_FALSE(m_comm.GetPortOpen());
        struct stat st {};
        EXPECT_NE(stat(device.c_str(), &st), 0) << device << " still exists";
        EXPECT_FALSE(m_comm.SetPortOpen(true));
        m_comm.TakeError();
    }
}

TEST_F(SimLine, LineSettingsAndAddressChangeAfterTheConfirmation) {
    StartMeter({1, 9600, 0});
    OpenHost(9600, 0);

    // The confirmation comes at the old rate; from then on the meter talks at 19200.
    const Bytes toFast = WorkedBytes("baud 19200");
    EXPECT_EQ(Exchange(toFast), toFast);
    EXPECT_TRUE(Exchange(ReadRequest(1, 0x0300, 19)).empty());
    Reconfigure(19200, 0);
    Bytes got = Exchange(ReadRequest(1, 0x0300, 19));
    ASSERT_EQ(Find(got, 3, 1, 43), 0);
    EXPECT_EQ(got[3 + 9], 4) << "baud code read back";

    const Bytes toOdd = WorkedBytes("parity odd");
    EXPECT_EQ(Exchange(toOdd), toOdd);
    EXPECT_TRUE(Exchange(ReadRequest(1, 0x0300, 19)).empty());
    Reconfigure(19200, 1);
    EXPECT_EQ(Find(Exchange(ReadRequest(1, 0x0300, 19)), 3, 1, 43), 0);

    const Bytes toFive = WorkedBytes("address 1 to 5");
    EXPECT_EQ(Exchange(toFive), toFive) << "confirmed from the old address";
    EXPECT_TRUE(Exchange(ReadRequest(1, 0x0300, 19)).empty());
    got = Exchange(ReadRequest(5, 0x0300, 19));
    ASSERT_EQ(Find(got, 3, 5, 43), 0);
    EXPECT_EQ(got[3 + 1], 5);
    EXPECT_EQ(m_sim->Identity().address, 5);
}

TEST_F(SimLine, RequestsAreTakenOffTheLineWhole) {
    StartMeter({1, 9600, 0});
    OpenHost(9600, 0);
    const Bytes request = ReadRequest(1, 0x0300, 19);

    // Garbage ahead of a request is skipped a byte at a time.
    Bytes noisy;
    for (const int byte : {0xFF, 0x00, 0x01, 0x03}) {
        noisy.push_back(static_cast<std::uint8_t>(byte));
    }
    for (const std::uint8_t byte : request) {
        noisy.push_back(byte);
    }
    EXPECT_EQ(Find(Exchange(noisy), 3, 1, 43), 0);

    // A pause inside a request breaks it: the halves are dropped, not joined.
    m_comm.SetOutput(Bytes(request.begin(), request.begin() + 4));
    BusyWait(m_clock, 60);
    EXPECT_TRUE(Exchange(Bytes(request.begin() + 4, request.end())).empty());

    // The host closing and reopening its side costs the meter nothing.
    m_comm.SetPortOpen(false);
    ASSERT_TRUE(m_comm.SetPortOpen(true));
    EXPECT_EQ(Find(Exchange(request), 3, 1, 43), 0);

    // Every whole frame is heard, also those for other meters.
    const Bytes other = ReadRequest(9, 0x0000, 41);
    EXPECT_TRUE(Exchange(other).empty());
    const auto heard = m_sim->Heard();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0], request);
    EXPECT_EQ(heard[1], request);
    EXPECT_EQ(heard[2], other);
    EXPECT_EQ(m_sim->RepliesSent(), 2);
}

TEST_F(SimLine, LiveValuesMoveWithRealTime) {
    StartMeter({1, 9600, 0});
    m_sim->WithModel([](MeterModel& meter) { meter.SetFrozen(false); });
    OpenHost(9600, 0);
    const Bytes first = Exchange(ReadRequest(1, 0x0000, 41));
    ASSERT_EQ(Find(first, 3, 1, 87), 0);
    BusyWait(m_clock, 1500);
    const Bytes second = Exchange(ReadRequest(1, 0x0000, 41));
    ASSERT_EQ(Find(second, 3, 1, 87), 0);
    // Voltages, currents and powers wander; the energies grow.
    EXPECT_NE(Bytes(first.begin() + 3, first.begin() + 3 + 64),
              Bytes(second.begin() + 3, second.begin() + 3 + 64));
}

// At 1200 baud a probe (8 characters) is 73 ms on the wire and its reply (7) 64 ms; after a
// turnaround of 300 ms the reply is on the wire from 373 to 437 ms. A second request sent at
// 330 ms is on the wire until 403 ms: the two meet, even when it leaves up to 100 ms late.
TEST_F(SimLine, ARequestThatMeetsAReply) {
    const struct {
        const char* name;
        SimDuplex duplex;
        std::size_t heard;
    } rows[] = {
        {"a pty carries both whole", SimDuplex::Full, 2},
        {"half duplex garbles both", SimDuplex::HalfDuplex, 1},
        {"a receiver off while sending loses the reply's bytes", SimDuplex::RxOffDuringTx, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StartMeter({1, 1200, 0});
        m_sim->SetTurnaroundMs(300);
        m_sim->SetDuplex(row.duplex);
        OpenHost(1200, 0);
        m_comm.SetOutput(ReadRequest(1, 0x0300, 1));
        BusyWait(m_clock, 330);
        m_comm.SetOutput(ReadRequest(2, 0x0300, 1));
        BusyWait(m_clock, 600);
        const Bytes got = Collect();
        switch (row.duplex) {
            case SimDuplex::Full:
                EXPECT_EQ(got.size(), 7u);
                EXPECT_EQ(Find(got, 3, 1, 7), 0);
                break;
            case SimDuplex::HalfDuplex:
                EXPECT_EQ(got.size(), 7u);
                EXPECT_EQ(Find(got, 3, 1, 7), -1);
                break;
            case SimDuplex::RxOffDuringTx:
                EXPECT_GT(got.size(), 0u);
                EXPECT_LT(got.size(), 7u);
                break;
        }
        EXPECT_EQ(m_sim->Heard().size(), row.heard);
        m_comm.SetPortOpen(false);
    }
}

}  // namespace
