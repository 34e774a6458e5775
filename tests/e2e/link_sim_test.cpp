// SPDX-License-Identifier: GPL-3.0-or-later
// The whole link (communications control, termios backend, exchange steps) against the
// simulated meter on a pseudo-terminal, with the real clock.

#include <gtest/gtest.h>

#include <string>

#include "link/Clock.h"
#include "link/Exchange.h"
#include "link/MSComm.h"
#include "link/ModbusFrames.h"
#include "link/PosixSerialPort.h"
#include "sim/MeterSimulator.h"

namespace {

class LinkAgainstSimulator : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(meter.Start(&error)) << error;
    }
    void TearDown() override {
        comm.SetPortOpen(false);
        meter.Stop();
    }

    void Open(const char* settings) {
        comm.SetPortOpen(false);
        comm.SetCommPortPath(meter.DevicePath());
        ASSERT_TRUE(comm.SetSettings(settings));
        ASSERT_TRUE(comm.SetPortOpen(true));
        comm.SetInputLen(0);
        comm.SetInBufferCount(0);
        ASSERT_FALSE(comm.TakeError());
    }

    // The probe of the address scan: flush, send, wait 300 ms, collect, search.
    std::int16_t Probe(std::uint8_t address) {
        FlushInput(comm);
        std::uint8_t tx[kTxFrameSize];
        SendFrameBytes(comm, tx, BuildReadRequest(tx, address, 0x0300, 1));
        BusyWait(clock, 300);
        const std::int16_t count = CollectReply(comm, rx);
        return FindResponse(rx, count, 0x03, address, ReadReplyLength(1));
    }

    MeterSimulator meter{MeterIdentity{1, 9600, 0}};
    SteadyClock clock;
    PosixSerialPort port;
    CMSComm comm{port};
    std::uint8_t rx[kRxBufSize] = {};
};

TEST_F(LinkAgainstSimulator, OnlyTheMetersFramingIsAnswered) {
    const struct {
        const char* host;
        bool answered;
    } rows[] = {
        {"9600,N,8,2", true},  {"19200,N,8,2", false}, {"4800,N,8,2", false},
        {"9600,E,8,1", false}, {"9600,O,8,1", false},  {"9600,N,8,2", true},
    };
    for (const auto& row : rows) {
        Open(row.host);
        EXPECT_EQ(Probe(1) == 0, row.answered) << row.host;
    }
    EXPECT_EQ(Probe(2), -1) << "another address stays silent";
    EXPECT_FALSE(comm.TakeError());
}

TEST_F(LinkAgainstSimulator, MeasurementBlockWithinTheWait) {
    Open("9600,N,8,2");
    std::uint8_t tx[kTxFrameSize];
    SendFrameBytes(comm, tx, BuildReadRequest(tx, 1, 0x0000, 41));
    BusyWait(clock, 300);
    const std::int16_t count = CollectReply(comm, rx);
    EXPECT_EQ(FindResponse(rx, count, 0x03, 1, ReadReplyLength(41)), 0);
}

TEST_F(LinkAgainstSimulator, UnpluggedMeterIsReportedGone) {
    Open("9600,N,8,2");
    meter.Unplug();
    EXPECT_EQ(Probe(1), -1);
    EXPECT_FALSE(comm.GetPortOpen());
    const std::optional<PortError> error = comm.TakeError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, PortErrorKind::Gone);
}

}  // namespace
