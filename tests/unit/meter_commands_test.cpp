#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/ModbusFrames.h"
#include "meter/MeterCommands.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes WriteFrame(std::uint16_t reg, std::uint16_t value) {
    std::uint8_t frame[kTxFrameSize] = {};
    const std::int16_t length = BuildWriteSingle(frame, 1, reg, value);
    return Bytes(frame, frame + length);
}

Bytes ReadFrame(std::uint16_t reg, std::uint16_t count) {
    std::uint8_t frame[kTxFrameSize] = {};
    const std::int16_t length = BuildReadRequest(frame, 1, reg, count);
    return Bytes(frame, frame + length);
}

TEST(MeterBaudCode, CodesZeroToFour) {
    const std::pair<int, std::uint16_t> table[] = {
        {1200, 0}, {2400, 1}, {4800, 2}, {9600, 3}, {19200, 4}};
    for (const auto& [baud, code] : table) {
        EXPECT_EQ(MeterBaudCode(baud), code) << baud;
    }
    for (int baud : {0, 300, 9601, 38400}) {
        EXPECT_EQ(MeterBaudCode(baud), std::nullopt) << baud;
    }
}

TEST(MeterParityCode, OddAndEvenSwapped) {
    EXPECT_EQ(MeterParityCode(0), 0);
    EXPECT_EQ(MeterParityCode(1), 2);
    EXPECT_EQ(MeterParityCode(2), 1);
    for (int parity : {-1, 3, 10}) {
        EXPECT_EQ(MeterParityCode(parity), std::nullopt) << parity;
    }
}

// The requests of the line settings, for slave address 1, against the worked frames.
TEST(MeterCommands, LineSettingFrames) {
    EXPECT_EQ(WriteFrame(reg::kBaud, *MeterBaudCode(9600)),
              (Bytes{0x01, 0x06, 0x00, 0x08, 0x00, 0x03, 0x48, 0x09}));
    EXPECT_EQ(WriteFrame(reg::kBaud, *MeterBaudCode(19200)),
              (Bytes{0x01, 0x06, 0x00, 0x08, 0x00, 0x04, 0x09, 0xCB}));
    EXPECT_EQ(WriteFrame(reg::kParity, *MeterParityCode(1)),
              (Bytes{0x01, 0x06, 0x00, 0x06, 0x00, 0x02, 0xE8, 0x0A}));
    EXPECT_EQ(WriteFrame(reg::kParity, *MeterParityCode(2)),
              (Bytes{0x01, 0x06, 0x00, 0x06, 0x00, 0x01, 0xA8, 0x0B}));
}

TEST(MeterCommands, MaintenanceAndPollingFrames) {
    EXPECT_EQ(WriteFrame(reg::kAccuracy, 1),
              (Bytes{0x01, 0x06, 0x00, 0x22, 0x00, 0x01, 0xE8, 0x00}));
    EXPECT_EQ(WriteFrame(reg::kAccuracy, 0),
              (Bytes{0x01, 0x06, 0x00, 0x22, 0x00, 0x00, 0x29, 0xC0}));
    EXPECT_EQ(ReadFrame(reg::kMultiplier, 1),
              (Bytes{0x01, 0x03, 0x03, 0x0A, 0x00, 0x01, 0xA4, 0x4C}));
    EXPECT_EQ(ReadFrame(reg::kSystemBlock, 19),
              (Bytes{0x01, 0x03, 0x03, 0x00, 0x00, 0x13, 0x04, 0x43}));
    EXPECT_EQ(ReadFrame(reg::kMeasureBlock, 41),
              (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x29, 0x84, 0x14}));
}

std::vector<Bytes> Frames(const std::vector<SequenceStep>& steps) {
    std::vector<Bytes> out;
    for (const SequenceStep& step : steps) {
        out.push_back(WriteFrame(step.reg, step.value));
    }
    return out;
}

TEST(EnergyClearSequence, FourWritesNothingCollected) {
    const std::vector<Bytes> expected = {
        {0x01, 0x06, 0x00, 0x04, 0x00, 0x01, 0x09, 0xCB},
        {0x01, 0x06, 0x00, 0x1A, 0x00, 0x00, 0xA8, 0x0D},
        {0x01, 0x06, 0x00, 0x1C, 0x00, 0x00, 0x48, 0x0C},
        {0x01, 0x06, 0x00, 0x04, 0x00, 0x00, 0xC8, 0x0B},
    };
    EXPECT_EQ(Frames(EnergyClearSequence()), expected);
    for (const SequenceStep& step : EnergyClearSequence()) {
        EXPECT_FALSE(step.collect) << step.reg;
    }
}

TEST(FactoryInitSequence, NineWritesCollectedWhereTheMeterAnswers) {
    const std::vector<Bytes> expected = {
        {0x01, 0x06, 0x00, 0x02, 0x00, 0x00, 0x28, 0x0A},
        {0x01, 0x06, 0x00, 0x04, 0x00, 0x01, 0x09, 0xCB},
        {0x01, 0x06, 0x00, 0x1A, 0x00, 0x00, 0xA8, 0x0D},
        {0x01, 0x06, 0x00, 0x1C, 0x00, 0x00, 0x48, 0x0C},
        {0x01, 0x06, 0x00, 0x1E, 0x00, 0x00, 0xE9, 0xCC},
        {0x01, 0x06, 0x00, 0x20, 0x00, 0x03, 0xC8, 0x01},
        {0x01, 0x06, 0x00, 0x08, 0x00, 0x03, 0x48, 0x09},
        {0x01, 0x06, 0x00, 0x06, 0x00, 0x00, 0x69, 0xCB},
        {0x01, 0x06, 0x00, 0x00, 0x00, 0x01, 0x48, 0x0A},
    };
    EXPECT_EQ(Frames(FactoryInitSequence()), expected);

    std::vector<bool> collect;
    for (const SequenceStep& step : FactoryInitSequence()) {
        collect.push_back(step.collect);
    }
    EXPECT_EQ(collect,
              (std::vector<bool>{false, true, true, true, true, true, false, false, true}));
}

}  // namespace
