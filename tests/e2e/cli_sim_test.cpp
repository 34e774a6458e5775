// SPDX-License-Identifier: GPL-3.0-or-later
// What the simulated meter adds for meterctl: several meters on one line and an adapter that
// echoes. Through the program's own port and framed exchange, with the real clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MeterLink.h"
#include "link/Clock.h"
#include "link/MSComm.h"
#include "link/ModbusFrames.h"
#include "link/PosixSerialPort.h"
#include "link/SettingsText.h"
#include "meter/MeterMap.h"
#include "sim/MeterSimulator.h"

namespace {

// Runs simulated meters behind one serial device and questions them through the port, control and
// framed link that the program itself uses. Start has to come first in a test: it creates the
// simulator, points the control at its device path and opens the line at 9600 with parity setting
// 0. Probe then builds a read request in the shared transmit buffer, and the link leaves what came
// back in the shared receive buffer, where the tests look at raw bytes. The simulator's registers
// and its record of requests are checked from the other side.
class SimLine : public ::testing::Test {
protected:
    void Start(const std::vector<MeterIdentity>& meters) {
        m_sim = std::make_unique<MeterSimulator>(meters);
        std::string error;
        ASSERT_TRUE(m_sim->Start(&error)) << error;
        m_comm.SetCommPortPath(m_sim->DevicePath());
        ASSERT_TRUE(m_comm.SetSettings(SettingsText(9600, 0)));
        ASSERT_TRUE(m_comm.SetPortOpen(true));
    }

    // The first register of the settings block: the meter's own address when it answers.
    TransactionResult Probe(std::uint8_t address) {
        const std::int16_t length =
            BuildReadRequest(m_tx, address, meter::kSystemBlock, meter::kProbeRegisters);
        return m_link.TransactFramed(
            length, {kFnReadHolding, address, ReadReplyLength(meter::kProbeRegisters), 300});
    }

    // Declared first and so destroyed last: the port and control go before the simulated device
    // does.
    std::unique_ptr<MeterSimulator> m_sim;
    PosixSerialPort m_port;
    CMSComm m_comm{m_port};
    SteadyClock m_clock;
    std::uint8_t m_tx[kTxFrameSize] = {};
    std::uint8_t m_rx[kRxBufSize] = {};
    MeterLink m_link{m_comm, m_clock, m_tx, m_rx};
};

TEST_F(SimLine, SeveralMetersEachWithItsOwnRegisters) {
    Start({{3, 9600, 0}, {17, 9600, 0}});
    ASSERT_EQ(m_sim->MeterCount(), 2u);
    m_sim->WithModel(1, [](MeterModel& m) { m.SetRegister(meter::kSystemBlock + 7, 250); });
    for (const std::uint8_t address : {std::uint8_t{3}, std::uint8_t{17}}) {
        const TransactionResult result = Probe(address);
        ASSERT_TRUE(result.Found()) << int{address};
        // A read reply is address, function, byte count, then data, high byte first. The first
        // register's low byte is therefore at offset 4; for meter 17 offsets 3 and 4 hold 00 11.
        EXPECT_EQ(m_rx[result.found + 4], address);
    }
    EXPECT_FALSE(Probe(4).Found());
    EXPECT_EQ(m_sim->Identity(0).address, 3);
    m_sim->WithModel(0, [](MeterModel& m) { EXPECT_EQ(m.Pt(), 1); });
    m_sim->WithModel(1, [](MeterModel& m) { EXPECT_EQ(m.Pt(), 250); });
    // One request on the line is one request heard, whichever meter answers it.
    EXPECT_EQ(m_sim->Heard().size(), 3u);
}

TEST_F(SimLine, AMeterAtAnotherFramingDoesNotHear) {
    Start({{3, 9600, 0}, {17, 9600, 2}});
    EXPECT_TRUE(Probe(3).Found());
    EXPECT_FALSE(Probe(17).Found());
    // The open port changes framing, so the two meters swap roles.
    ASSERT_TRUE(m_comm.SetSettings(SettingsText(9600, 2)));
    EXPECT_TRUE(Probe(17).Found());
    EXPECT_FALSE(Probe(3).Found());
}

TEST_F(SimLine, AnEchoComesBackBeforeTheReplyForAnyAddress) {
    Start({MeterIdentity{}});
    m_sim->SetFault(SimFault::Echo, 2);
    const TransactionResult answered = Probe(1);
    ASSERT_TRUE(answered.Found());
    EXPECT_EQ(answered.found, 8) << "the 8 request bytes first";
    EXPECT_TRUE(std::equal(m_tx, m_tx + 8, m_rx));

    // Nobody owns address 2, yet its echo uses up the second of the two faults.
    const TransactionResult unanswered = Probe(2);
    EXPECT_EQ(unanswered.verdict.reason, FailureReason::Echo);
    EXPECT_EQ(unanswered.count, 8);

    const TransactionResult plain = Probe(1);
    ASSERT_TRUE(plain.Found());
    EXPECT_EQ(plain.found, 0) << "the fault was for two requests";
}

}  // namespace
