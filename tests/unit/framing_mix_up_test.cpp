// SPDX-License-Identifier: GPL-3.0-or-later
// A gateway spoken to in the other framing: a Modbus TCP frame among the bytes an rtu+tcp://
// line got back, and the same gateway's name in the other framing.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "link/FramingMixUp.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(FramingMixUp, AModbusTcpReplyAmongRtuBytes) {
    const struct {
        const char* what;
        Bytes bytes;
        bool mbap;
    } rows[] = {
        {"an exception in MBAP", {0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x01, 0x83, 0x02}, true},
        {"a read reply in MBAP, the transaction id ours",
         {0x01, 0x03, 0x00, 0x00, 0x00, 0x05, 0x01, 0x03, 0x02, 0x00, 0x01},
         true},
        {"after a stray byte", {0xFF, 0x00, 0x07, 0x00, 0x00, 0x00, 0x03, 0x01, 0x83, 0x04}, true},
        {"cut short: the length says more than came",
         {0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x01, 0x03, 0x02},
         false},
        {"another unit", {0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x07, 0x83, 0x02}, false},
        {"another function", {0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x01, 0x86, 0x02}, false},
        {"protocol id not 0", {0x00, 0x01, 0x00, 0x01, 0x00, 0x03, 0x01, 0x83, 0x02}, false},
        {"length out of range", {0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x01, 0x83, 0x02}, false},
        {"an RTU reply cut short", {0x01, 0x03, 0x26, 0x00, 0x01, 0x00, 0x00, 0x00}, false},
        {"an RTU exception", {0x01, 0x83, 0x02, 0xC0, 0xF1}, false},
        {"nothing", {}, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(HoldsMbapReply(row.bytes.data(), row.bytes.size(), 1, 0x03), row.mbap)
            << row.what;
    }
    EXPECT_FALSE(HoldsMbapReply(nullptr, 9, 1, 0x03));
}

TEST(FramingMixUp, TheOtherFramingOfAGateway) {
    EXPECT_EQ(OtherFraming("rtu+tcp://10.0.0.7:502"), "tcp://10.0.0.7:502");
    EXPECT_EQ(OtherFraming("tcp://gw.local:4001?pause=50"), "rtu+tcp://gw.local:4001?pause=50");
    EXPECT_EQ(OtherFraming("RTU+TCP://[fe80::1]:502"), "tcp://[fe80::1]:502");
    EXPECT_EQ(OtherFraming("/dev/ttyUSB0"), "");
    EXPECT_EQ(OtherFraming("tcp://host:99999"), "");
}

}  // namespace
