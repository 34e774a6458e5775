// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "meter/MeterCommands.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/WorkedFrames.h"

namespace {

// Requests built for slave address 1 are compared byte for byte with worked frames looked up by
// name. The baud and parity codes are tested on their own first, and their results then feed the
// line-setting frames. The two write sequences are turned into frames step by step, so their order
// counts as much as their content. Their collect flags are checked apart, because the frames do
// not carry them.
Bytes WriteFrame(std::uint16_t reg, std::uint16_t value) {
    return WriteOne(1, reg, value);
}

TEST(BaudCode, CodesZeroToFour) {
    const std::pair<int, std::uint16_t> table[] = {
        {1200, 0}, {2400, 1}, {4800, 2}, {9600, 3}, {19200, 4}};
    for (const auto& [baud, code] : table) {
        EXPECT_EQ(meter::BaudCode(baud), code) << baud;
    }
    // 9601 sits one above an accepted rate, so a lookup by nearest value or by range would fail
    // here.
    for (int baud : {0, 300, 9601, 38400}) {
        EXPECT_EQ(meter::BaudCode(baud), std::nullopt) << baud;
    }
}

TEST(ParityCode, OddAndEvenSwapped) {
    EXPECT_EQ(meter::ParityCode(0), 0);
    EXPECT_EQ(meter::ParityCode(1), 2);
    EXPECT_EQ(meter::ParityCode(2), 1);
    // -1 and 3 lie just outside the accepted 0 to 2, so both ends of the range are held.
    for (int parity : {-1, 3, 10}) {
        EXPECT_EQ(meter::ParityCode(parity), std::nullopt) << parity;
    }
}

// The requests of the line settings, for slave address 1, against the worked frames.
TEST(MeterCommands, LineSettingFrames) {
    // Dereferencing the code needs a rate that BaudCode accepts; an empty optional must not get
    // this far.
    EXPECT_EQ(WriteFrame(reg::kBaud, *meter::BaudCode(9600)), WorkedBytes("baud 9600"));
    EXPECT_EQ(WriteFrame(reg::kBaud, *meter::BaudCode(19200)), WorkedBytes("baud 19200"));
    EXPECT_EQ(WriteFrame(reg::kParity, *meter::ParityCode(1)), WorkedBytes("parity odd"));
    EXPECT_EQ(WriteFrame(reg::kParity, *meter::ParityCode(2)), WorkedBytes("parity even"));
}

TEST(MeterCommands, MaintenanceAndPollingFrames) {
    EXPECT_EQ(WriteFrame(reg::kAccuracy, 1), WorkedBytes("accuracy 1"));
    EXPECT_EQ(WriteFrame(reg::kAccuracy, 0), WorkedBytes("accuracy 0"));
    EXPECT_EQ(ReadRequest(1, reg::kMultiplier, 1), WorkedBytes("multiplier read"));
    EXPECT_EQ(ReadRequest(1, reg::kSystemBlock, 19), WorkedBytes("poll system block"));
    EXPECT_EQ(ReadRequest(1, reg::kMeasureBlock, 41), WorkedBytes("poll measurement block"));
}

std::vector<Bytes> Frames(const std::vector<SequenceStep>& steps) {
    std::vector<Bytes> out;
    for (const SequenceStep& step : steps) {
        out.push_back(WriteFrame(step.reg, step.value));
    }
    return out;
}

TEST(EnergyClearSequence, FourWritesNothingCollected) {
    EXPECT_EQ(Frames(EnergyClearSequence()), WorkedSequenceBytes("energy clear"));
    for (const SequenceStep& step : EnergyClearSequence()) {
        EXPECT_FALSE(step.collect) << step.reg;
    }
}

TEST(FactoryInitSequence, NineWritesCollectedWhereTheMeterAnswers) {
    EXPECT_EQ(Frames(FactoryInitSequence()), WorkedSequenceBytes("factory initialisation"));

    std::vector<bool> collect;
    for (const SequenceStep& step : FactoryInitSequence()) {
        collect.push_back(step.collect);
    }
    // Comparing the whole vector also catches a step that was added, lost or moved.
    EXPECT_EQ(collect,
              (std::vector<bool>{false, true, true, true, true, true, false, false, true}));
}

}  // namespace
