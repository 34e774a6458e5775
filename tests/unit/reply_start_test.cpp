// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the bytes collected so far can begin the reply a request expects: the table the
// framed exchange ends its collection by.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/ReplyStart.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/WorkedFrames.h"

namespace {

const char* Name(ReplyProgress progress) {
    switch (progress) {
        case ReplyProgress::Awaited:
            return "awaited";
        case ReplyProgress::Begun:
            return "begun";
        case ReplyProgress::Complete:
            return "complete";
        case ReplyProgress::Foreign:
            return "foreign";
    }
    return "?";
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// A settings reply whose CRC ends in 01, the address a reply starts with.
Bytes SettingsReplyEndingInOurAddress() {
    for (int value = 0; value < 256; ++value) {
        Bytes reply = ReadReply(1, Bytes(38, static_cast<std::uint8_t>(value)));
        if (reply.back() == 0x01) {
            return reply;
        }
    }
    return {};
}

TEST(ReplyStart, WhatTheBytesSoFarCanBegin) {
    const Bytes measurements = WorkedBytes("poll measurement block");
    const Bytes reply = ReadReply(1, Bytes(82, 0x22));
    Bytes badCrc = reply;
    badCrc.back() ^= 0xFF;
    const Bytes settingsReply = SettingsReplyEndingInOurAddress();
    ASSERT_FALSE(settingsReply.empty());
    const Bytes pt = WorkedBytes("PT 100");
    const Bytes ptConfirmed = WorkedBytes("PT 100 confirmed");
    const struct {
        const char* what;
        const Bytes& request;
        int replyLength;
        Bytes bytes;
        ReplyProgress progress;
    } rows[] = {
        {"nothing", measurements, 87, {}, ReplyProgress::Awaited},
        {"our address", measurements, 87, ParseHex("01"), ReplyProgress::Begun},
        {"address, function, byte count", measurements, 87, ParseHex("01 03 52"),
         ReplyProgress::Begun},
        {"the byte count of another read", measurements, 87, ParseHex("01 03 26"),
         ReplyProgress::Foreign},
        {"another address", measurements, 87, ParseHex("02 03 52"), ReplyProgress::Foreign},
        {"a noise byte ahead", measurements, 87, ParseHex("FF 01 03 52"), ReplyProgress::Begun},
        {"our address as noise ahead", measurements, 87, ParseHex("01 01 03 52"),
         ReplyProgress::Begun},
        {"the reply", measurements, 87, reply, ReplyProgress::Complete},
        {"the reply's length, bad CRC", measurements, 87, badCrc, ReplyProgress::Complete},
        {"one byte short of it", measurements, 87, Bytes(reply.begin(), reply.end() - 1),
         ReplyProgress::Begun},
        {"our echo", measurements, 87, measurements, ReplyProgress::Awaited},
        {"part of our echo", measurements, 87,
         Bytes(measurements.begin(), measurements.begin() + 4), ReplyProgress::Awaited},
        {"our echo, then the reply's start", measurements, 87,
         Join({measurements, ParseHex("01 03")}), ReplyProgress::Begun},
        {"our echo, then noise", measurements, 87, Join({measurements, ParseHex("FF")}),
         ReplyProgress::Foreign},
        // A late reply is passed over whole: its CRC's last byte begins nothing.
        {"a late settings reply", measurements, 87, settingsReply, ReplyProgress::Foreign},
        {"a late settings reply, then the reply's start", measurements, 87,
         Join({settingsReply, ParseHex("01 03 52 00")}), ReplyProgress::Begun},
        {"an exception reply's start", measurements, 87, ParseHex("01 83"), ReplyProgress::Begun},
        {"an exception reply", measurements, 87, WithCrc({0x01, 0x83, 0x02}),
         ReplyProgress::Complete},
        {"an exception reply with a bad CRC", measurements, 87, ParseHex("01 83 02 00 00"),
         ReplyProgress::Foreign},
        // A write's reply starts with the register written.
        {"the write's confirmation", pt, 8, ptConfirmed, ReplyProgress::Complete},
        {"its start", pt, 8, ParseHex("01 10 00 0E"), ReplyProgress::Begun},
        {"another register", pt, 8, ParseHex("01 10 00 12"), ReplyProgress::Foreign},
        // Eight bytes of a 13-byte echo are not a confirmation with a bad CRC.
        {"the write's echo coming back", pt, 8, Bytes(pt.begin(), pt.begin() + 8),
         ReplyProgress::Begun},
        {"the write's echo, then its confirmation's start", pt, 8, Join({pt, ParseHex("01 10 00")}),
         ReplyProgress::Begun},
    };
    for (const auto& row : rows) {
        const ExpectedReply expected =
            ExpectReply(row.request.data(), static_cast<int>(row.request.size()), row.request[1], 1,
                        row.replyLength);
        const ReplyProgress progress =
            ProgressOf(row.bytes.data(), static_cast<int>(row.bytes.size()), expected,
                       row.request.data(), static_cast<int>(row.request.size()));
        EXPECT_STREQ(Name(progress), Name(row.progress)) << row.what;
    }
}

}  // namespace
