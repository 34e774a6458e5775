// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed waits stretched for the wire time of the slow rates.

#include <gtest/gtest.h>

#include "core/ExchangeWait.h"
#include "link/Exchange.h"
#include "link/ModbusFrames.h"
#include "meter/MeterMap.h"

namespace {

constexpr int kRequest = 8;
constexpr int kRatioRequest = 13;

// Every exchange of the program at every rate it offers: only the two polling reads at
// 1200 baud and the measurement read at 2400 baud outlast their given wait.
TEST(ExchangeWait, EveryExchangeAtEveryRate) {
    const struct {
        const char* exchange;
        std::uint32_t required;
        int request;
        int reply;
        std::uint32_t at1200, at2400, at4800, at9600, at19200;
    } rows[] = {
        {"system parameters", kReplyWaitMs, kRequest, ReadReplyLength(meter::kSystemRegisters), 518,
         300, 300, 300, 300},
        {"measurements", kReplyWaitMs, kRequest, ReadReplyLength(meter::kMeasureRegisters), 921,
         486, 300, 300, 300},
        {"address probe", kReplyWaitMs, kRequest, ReadReplyLength(meter::kProbeRegisters), 300, 300,
         300, 300, 300},
        {"single write", kReplyWaitMs, kRequest, kWriteReplyLength, 300, 300, 300, 300, 300},
        {"ratio write", kReplyWaitMs, kRatioRequest, kWriteReplyLength, 300, 300, 300, 300, 300},
        {"multiplier", kMultiplierWaitMs, kRequest, ReadReplyLength(1), 200, 200, 200, 200, 200},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.exchange);
        EXPECT_EQ(ExchangeWaitMs(row.required, row.request, row.reply, 1200), row.at1200);
        EXPECT_EQ(ExchangeWaitMs(row.required, row.request, row.reply, 2400), row.at2400);
        EXPECT_EQ(ExchangeWaitMs(row.required, row.request, row.reply, 4800), row.at4800);
        EXPECT_EQ(ExchangeWaitMs(row.required, row.request, row.reply, 9600), row.at9600);
        EXPECT_EQ(ExchangeWaitMs(row.required, row.request, row.reply, 19200), row.at19200);
    }
}

TEST(ExchangeWait, RoundsTheWireTimeUpAndKeepsOddInputsAtTheRequiredWait) {
    const struct {
        std::uint32_t required;
        int request, reply, baud;
        std::uint32_t wait;
    } rows[] = {
        {0, 1, 0, 1100, 60},       // exactly 10 ms on the wire
        {0, 1, 0, 1000, 61},       // exactly 11 ms
        {0, 1, 0, 1200, 60},       // 9.17 ms rounds up to 10
        {0, 8, 87, 1199, 922},     // 871.56 ms rounds up to 872
        {300, 8, 87, 0, 300},      // no rate: nothing to stretch by
        {300, 8, 87, -2400, 300},  // nor by a negative one
        {300, 0, 0, 1200, 300},    // nothing on the wire
        {300, -8, 87, 2400, 449},  // a negative count is nothing
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ExchangeWaitMs(row.required, row.request, row.reply, row.baud), row.wait)
            << row.request << "+" << row.reply << " at " << row.baud;
    }
}

}  // namespace
