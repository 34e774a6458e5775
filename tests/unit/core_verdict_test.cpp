// SPDX-License-Identifier: GPL-3.0-or-later
// Why an exchange found no reply: one reason per collection, by precedence.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/FailureReason.h"
#include "link/ModbusFrames.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/WorkedFrames.h"

namespace {

// Feeds hand-made collections of received bytes to JudgeCollection and compares the single reason
// it gives for finding no reply. The frames are a good reply, an exception and another meter's
// reply; Join strings them together and Corrupt damages them, so one row can hold two faults and
// show which wins. Two further tests cover silence at the broadcast address and reply lengths too
// short to be a frame.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

const Bytes kRequest = WorkedBytes("probe address 1");
const Bytes kReply = WithCrc({0x01, 0x03, 0x02, 0x00, 0x01});
// 0x83 is function 0x03 with its high bit set, the Modbus mark of an exception; the byte after it
// is the code, 2.
const Bytes kException = WithCrc({0x01, 0x83, 0x02});
const Bytes kOtherMeter = WithCrc({0x11, 0x03, 0x02, 0x00, 0x11});

// Works on its own copy, so the shared frames stay intact. Flipping the last byte spoils the CRC
// and leaves the content alone. The frame must not be empty.
Bytes Corrupt(Bytes frame) {
    frame.back() ^= 0xFF;
    return frame;
}

TEST(JudgeCollection, OneReasonByPrecedence) {
    // The echo rows differ only in what follows the request: noise leaves the reason at Echo,
    // while 01 03, the head of a reply, turns it into TooShort.
    const struct {
        const char* what;
        Bytes received;
        FailureReason reason;
        int detail;  // exception code or other address
    } rows[] = {
        {"nothing", {}, FailureReason::NoReply, 0},
        {"noise", {0xAA, 0x55, 0x00}, FailureReason::Garbage, 0},
        {"exception", kException, FailureReason::Exception, 2},
        {"exception after noise", Join({{0xFF}, kException}), FailureReason::Exception, 2},
        {"another meter", kOtherMeter, FailureReason::OtherAddress, 0x11},
        {"bad crc", Corrupt(kReply), FailureReason::BadCrc, 0},
        {"cut short", Bytes(kReply.begin(), kReply.begin() + 4), FailureReason::TooShort, 0},
        {"our request back", kRequest, FailureReason::Echo, 0},
        {"our request back, then noise", Join({kRequest, {0x00, 0x7F}}), FailureReason::Echo, 0},
        {"echo, then a short reply", Join({kRequest, {0x01, 0x03}}), FailureReason::TooShort, 0},
        {"exception beats another meter", Join({kOtherMeter, kException}), FailureReason::Exception,
         2},
        {"another meter beats a bad crc", Join({Corrupt(kReply), kOtherMeter}),
         FailureReason::OtherAddress, 0x11},
        {"bad crc beats cut short", Join({Corrupt(kReply), {0x01, 0x03}}), FailureReason::BadCrc,
         0},
        {"an exception with a bad crc is noise", Corrupt(kException), FailureReason::Garbage, 0},
    };
    for (const auto& row : rows) {
        const ReplyVerdict verdict =
            JudgeCollection(row.received.data(), static_cast<int>(row.received.size()), 0x03, 1,
                            ReadReplyLength(1), kRequest.data(), static_cast<int>(kRequest.size()));
        EXPECT_EQ(verdict.reason, row.reason) << row.what;
        // Only these two reasons have their detail compared; the 0 in the other rows is a filler
        // that nothing checks.
        if (row.reason == FailureReason::Exception) {
            EXPECT_EQ(verdict.exceptionCode, row.detail) << row.what;
        }
        if (row.reason == FailureReason::OtherAddress) {
            EXPECT_EQ(verdict.otherAddress, row.detail) << row.what;
        }
    }
}

// Address 0 is the broadcast address: its silence is expected, and says so. Anything that
// does come is judged as from any other address.
TEST(JudgeCollection, SilenceOfTheBroadcastAddress) {
    const Bytes noise{0xAA, 0x55};
    const struct {
        std::uint8_t address;
        Bytes received;
        FailureReason reason;
    } rows[] = {
        {0, {}, FailureReason::Broadcast},
        {1, {}, FailureReason::NoReply},
        {0, noise, FailureReason::Garbage},
    };
    for (const auto& row : rows) {
        const ReplyVerdict verdict =
            JudgeCollection(row.received.data(), static_cast<int>(row.received.size()), 0x03,
                            row.address, ReadReplyLength(1), nullptr, 0);
        // The cast makes the address print as a number; a std::uint8_t would go out as a
        // character.
        EXPECT_EQ(verdict.reason, row.reason) << int(row.address) << " " << row.received.size();
    }
}

// A reply length too short to hold a CRC names no frame: the judgement stays inside the
// buffer. The bytes ahead of it would read as a closing CRC if it looked there.
TEST(JudgeCollection, ReplyLengthsBelowACrcLookOnlyAtTheBuffer) {
    const Bytes memory{0xFF, 0xFF, 0x07, 0x03, 0x07, 0x03};
    // The judged bytes start at 07 03, with the two 0xFF just ahead. A Modbus CRC over no bytes is
    // its start value 0xFFFF, so at length 0 a CRC looked for at offsets -2 and -1 would match.
    const std::uint8_t* buffer = memory.data() + 2;
    for (const int replyLength : {-1, 0, 1}) {
        const ReplyVerdict verdict =
            JudgeCollection(buffer, 4, 0x03, 1, replyLength, kRequest.data(), int(kRequest.size()));
        EXPECT_EQ(verdict.reason, FailureReason::Garbage) << replyLength;
    }
}

}  // namespace
