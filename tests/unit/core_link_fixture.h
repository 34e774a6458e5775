// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The transaction call on the fake line at 9600 baud, a meter model at address 1 answering,
// and an observer that keeps what it is told.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/MeterLink.h"
#include "link/MSComm.h"
#include "link/ModbusFrames.h"
#include "sim/MeterModel.h"
#include "tests/support/FakeSerialBackend.h"
#include "tests/support/MeterLine.h"
#include "tests/support/VirtualClock.h"

struct Recorder final : ExchangeObserver {
    std::vector<ExchangeRecord> records;
    void OnExchange(const ExchangeRecord& record) override { records.push_back(record); }
};

class CoreLink : public testing::Test {
protected:
    CoreLink() {
        UseMeter(backend, &meter);
        comm.SetCommPortPath("/dev/ttyFAKE0");
        EXPECT_TRUE(comm.SetSettings("9600,N,8,2"));
        EXPECT_TRUE(comm.SetPortOpen(true));
    }

    std::int16_t Probe(std::uint8_t address) { return BuildReadRequest(tx, address, 0x0300, 1); }
    TransactionOptions ProbeOptions(std::uint8_t address, FlushAt flush) const {
        TransactionOptions options;
        options.flush = flush;
        options.function = 0x03;
        options.address = address;
        options.replyLength = 7;
        return options;
    }
    FramedOptions Framed(std::uint8_t address, std::uint32_t timeoutMs = 1000) const {
        return {0x03, address, 7, timeoutMs};
    }

    VirtualClock clock;
    FakeSerialBackend backend{clock};
    MeterModel meter{MeterIdentity{1, 9600, 0}};
    CMSComm comm{backend};
    std::uint8_t tx[kTxFrameSize] = {};
    std::uint8_t rx[kRxBufSize] = {};
    MeterLink link{comm, clock, tx, rx};
};
