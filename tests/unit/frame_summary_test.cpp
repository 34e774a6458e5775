// SPDX-License-Identifier: GPL-3.0-or-later
// What each frame says, decoded from the worked frames: kinds and numbers, then the words
// of meterctl and of the window.

#include <gtest/gtest.h>

#include <string>

#include "link/FrameSummary.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/WorkedFrames.h"
#include "words/FrameWords.h"

namespace {

struct SummaryCase {
    const char* frame;  // a worked frame, or hex
    bool reply;
    FrameKind kind;
    int first;
    int count;
    int value;
    const char* english;
    const char* chinese;
};

Bytes FrameOf(const char* frame) {
    try {
        return WorkedBytes(frame);
    } catch (const std::out_of_range&) {
        return ParseHex(frame);
    }
}

TEST(FrameSummary, WorkedFramesInKindsNumbersAndWords) {
    const SummaryCase cases[] = {
        {"poll system block", false, FrameKind::ReadRequest, 0x0300, 19, 0,
         "address 1: read 0x0300, 19 registers", "地址 1：读寄存器 0x0300 起 19 个"},
        {"poll measurement block", false, FrameKind::ReadRequest, 0x0000, 41, 0,
         "address 1: read 0x0000, 41 registers", "地址 1：读寄存器 0x0000 起 41 个"},
        {"baud 19200", false, FrameKind::WriteOneRequest, 0x0008, 0, 4,
         "address 1: write 0x0008 = 4", "地址 1：写寄存器 0x0008 = 4"},
        {"PT 100", false, FrameKind::WriteManyRequest, 0x000E, 2, 0,
         "address 1: write 0x000E, 2 registers", "地址 1：写寄存器 0x000E 起 2 个"},
        {"address 1 to 5", false, FrameKind::WriteOneRequest, 0x0000, 0, 5,
         "address 1: write 0x0000 = 5", "地址 1：写寄存器 0x0000 = 5"},
        // A write of one register is confirmed by its echo.
        {"baud 9600", true, FrameKind::WriteOneReply, 0x0008, 0, 3,
         "address 1: confirms 0x0008 = 3", "地址 1：确认寄存器 0x0008 = 3"},
        {"PT 100 confirmed", true, FrameKind::WriteManyReply, 0x000E, 2, 0,
         "address 1: confirms 0x000E, 2 registers", "地址 1：确认寄存器 0x000E 起 2 个"},
        {"multiplier reply 1", true, FrameKind::ReadReply, 0, 1, 0,
         "address 1: data of 1 register(s)", "地址 1：1 个寄存器的数据"},
        {"01 83 02 C0 F1", true, FrameKind::ExceptionReply, 0, 0, 0,
         "address 1: exception 2 (illegal data address) to function 3",
         "地址 1：异常 2（非法数据地址），功能码 3"},
        {"11 2B 0E 01 00", false, FrameKind::OtherFunction, 0, 0, 0, "address 17: function 43",
         "地址 17：功能码 43"},
        {"01 03", false, FrameKind::None, 0, 0, 0, "", ""},
        {"01 06 00", true, FrameKind::None, 0, 0, 0, "", ""},
    };
    for (const SummaryCase& c : cases) {
        const Bytes frame = FrameOf(c.frame);
        const FrameSummary s = c.reply ? SummarizeReply(frame.data(), frame.size())
                                       : SummarizeRequest(frame.data(), frame.size());
        EXPECT_EQ(s.kind, c.kind) << c.frame;
        EXPECT_EQ(s.first, c.first) << c.frame;
        EXPECT_EQ(s.count, c.count) << c.frame;
        EXPECT_EQ(s.value, c.value) << c.frame;
        EXPECT_EQ(FrameSummaryWords(s), c.english) << c.frame;
        EXPECT_EQ(FrameSummaryText(s), c.chinese) << c.frame;
    }
}

// In a collection: the reply where the search found it, else an exception reply to the
// request, else nothing.
TEST(FrameSummary, TheReplyInACollection) {
    const Bytes request = WorkedBytes("probe address 1");
    const Bytes reply = WorkedBytes("multiplier reply 1");
    Bytes noisy{0x55, 0xAA, 0x00};
    noisy.insert(noisy.end(), reply.begin(), reply.end());
    const Bytes exception = WithCrc({0x01, 0x83, 0x02});
    Bytes echoThenException = request;
    echoThenException.insert(echoThenException.end(), exception.begin(), exception.end());
    const struct {
        const char* what;
        Bytes received;
        int found;
        FrameKind kind;
    } rows[] = {
        {"found after noise", noisy, 3, FrameKind::ReadReply},
        {"an exception after the echo", echoThenException, -1, FrameKind::ExceptionReply},
        {"an exception with a broken CRC", WithCrc({0x01, 0x83}), -1, FrameKind::None},
        {"noise", {0x55, 0xAA}, -1, FrameKind::None},
        {"nothing", {}, -1, FrameKind::None},
    };
    for (const auto& row : rows) {
        const FrameSummary s = SummarizeCollection(row.received.data(), row.received.size(),
                                                   row.found, request.data(), request.size());
        EXPECT_EQ(s.kind, row.kind) << row.what;
    }
}

}  // namespace
