// SPDX-License-Identifier: GPL-3.0-or-later
// Modbus RTU frames: CRC, request builders, reply search, trace text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/ModbusFrames.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/WorkedFrames.h"

namespace {

std::int16_t Len(const Bytes& bytes) {
    return static_cast<std::int16_t>(bytes.size());
}

// The program returns the CRC with the byte sent first in its high half.
std::uint16_t WireOrder(std::uint16_t crc) {
    return static_cast<std::uint16_t>((crc & 0xFF) << 8 | crc >> 8);
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(ModbusCrc16, WorkedRequestAndEmptyInput) {
    const Bytes frame = WorkedBytes("read 10 at 0");
    const Bytes request(frame.begin(), frame.end() - 2);
    EXPECT_EQ(ModbusCrc16(request.data(), Len(request)), 0xC5CD);
    EXPECT_EQ(ModbusCrc16(request.data(), 0), 0xFFFF);
    EXPECT_EQ(ModbusCrc16(nullptr, 0), 0xFFFF);
    EXPECT_EQ(ModbusCrc16(request.data(), -1), 0xFFFF);
}

// With one byte of input the table index runs through every value, so every entry of
// both tables is compared with the polynomial; longer inputs check how entries chain.
TEST(ModbusCrc16, TablesAgreeWithThePolynomial) {
    for (int b = 0; b < 256; ++b) {
        const Bytes one{static_cast<std::uint8_t>(b)};
        ASSERT_EQ(ModbusCrc16(one.data(), 1), WireOrder(Crc16(one))) << "byte " << b;
    }
    Bytes longer;
    std::uint32_t seed = 12345;
    for (int n = 0; n < 300; ++n) {
        seed = seed * 1103515245U + 12345U;
        longer.push_back(static_cast<std::uint8_t>(seed >> 16));
        ASSERT_EQ(ModbusCrc16(longer.data(), Len(longer)), WireOrder(Crc16(longer))) << n;
    }
}

// The test's own hex reader takes nothing but blank-separated byte pairs.
TEST(FrameBytes, HexTextIsReadStrictly) {
    EXPECT_EQ(ParseHex(""), Bytes{});
    EXPECT_EQ(ParseHex(" 0a  FF "), (Bytes{0x0A, 0xFF}));
    for (const char* bad : {"0", "01 0G", "010", "01,02", "01 2"}) {
        EXPECT_THROW(ParseHex(bad), std::invalid_argument) << bad;
    }
    EXPECT_EQ(FormatHex({0x0A, 0xFF, 0x00}), "0A FF 00");
    EXPECT_THROW(Worked("no such frame"), std::out_of_range);
}

enum class Kind { Read, WriteSingle, WriteTwo, Reply };

// What each worked frame is, as the command descriptions say it; for a reply, `reg` is the
// function code it answers.
struct Meaning {
    const char* name;
    Kind kind;
    std::uint16_t reg;
    std::uint16_t first;
    std::uint16_t second;
};

const Meaning kMeanings[] = {
    {"read 10 at 0", Kind::Read, 0x0000, 10, 0},
    {"poll system block", Kind::Read, 0x0300, 19, 0},
    {"poll measurement block", Kind::Read, 0x0000, 41, 0},
    {"probe address 1", Kind::Read, 0x0300, 1, 0},
    {"baud 9600", Kind::WriteSingle, 0x0008, 3, 0},
    {"baud 19200", Kind::WriteSingle, 0x0008, 4, 0},
    {"parity odd", Kind::WriteSingle, 0x0006, 2, 0},
    {"parity even", Kind::WriteSingle, 0x0006, 1, 0},
    {"PT 100", Kind::WriteTwo, 0x000E, 100, 0},
    {"PT 100 confirmed", Kind::Reply, 0x10, 0, 0},
    {"CT 5", Kind::WriteTwo, 0x0012, 5, 0},
    {"CT 64000", Kind::WriteTwo, 0x0012, 64000, 0},
    {"wiring 3", Kind::WriteSingle, 0x0002, 3, 0},
    {"address 1 to 5", Kind::WriteSingle, 0x0000, 5, 0},
    {"accuracy 1", Kind::WriteSingle, 0x0022, 1, 0},
    {"accuracy 0", Kind::WriteSingle, 0x0022, 0, 0},
    {"clear guard on", Kind::WriteSingle, 0x0004, 1, 0},
    {"clear active energy", Kind::WriteSingle, 0x001A, 0, 0},
    {"clear reactive energy", Kind::WriteSingle, 0x001C, 0, 0},
    {"clear guard off", Kind::WriteSingle, 0x0004, 0, 0},
    {"wiring 0", Kind::WriteSingle, 0x0002, 0, 0},
    {"preset 0x001E", Kind::WriteSingle, 0x001E, 0, 0},
    {"preset 0x0020", Kind::WriteSingle, 0x0020, 3, 0},
    {"parity none", Kind::WriteSingle, 0x0006, 0, 0},
    {"address 1", Kind::WriteSingle, 0x0000, 1, 0},
    {"multiplier read", Kind::Read, 0x030A, 1, 0},
    {"multiplier reply 1", Kind::Reply, 0x03, 0, 0},
    {"multiplier reply 0", Kind::Reply, 0x03, 0, 0},
};

TEST(WorkedFrames, EveryFrameIsChecked) {
    for (const WorkedFrame& frame : WorkedFrames()) {
        EXPECT_TRUE(std::any_of(std::begin(kMeanings), std::end(kMeanings), [&](const Meaning& m) {
            return m.name == frame.name;
        })) << frame.name;
    }
}

class WorkedFramesTest : public ::testing::TestWithParam<Meaning> {};

TEST_P(WorkedFramesTest, BuiltByteForByteAndRepliesFound) {
    const Meaning& row = GetParam();
    const WorkedFrame& worked = Worked(row.name);
    const Bytes expected = ParseHex(worked.hex);
    // The test's own hex form and closing CRC give back the frame as printed.
    EXPECT_EQ(FormatHex(expected), worked.hex);
    EXPECT_EQ(WithCrc(Bytes(expected.begin(), expected.end() - 2)), expected);

    std::uint8_t frame[kTxFrameSize];
    std::fill(std::begin(frame), std::end(frame), std::uint8_t{0xEE});
    std::int16_t length = 0;
    std::uint8_t function = 0;
    switch (row.kind) {
        case Kind::Read:
            length = BuildReadRequest(frame, 1, row.reg, row.first);
            break;
        case Kind::WriteSingle:
            length = BuildWriteSingle(frame, 1, row.reg, row.first);
            // The meter confirms a single write with the same eight bytes.
            function = 0x06;
            break;
        case Kind::WriteTwo:
            length = BuildWriteTwo(frame, 1, row.reg, row.first, row.second);
            break;
        case Kind::Reply:
            function = static_cast<std::uint8_t>(row.reg);
            break;
    }
    if (row.kind != Kind::Reply) {
        ASSERT_EQ(Bytes(frame, frame + length), expected);
        // Nothing past the frame is touched.
        EXPECT_EQ(frame[length], 0xEE);
    }
    if (function != 0) {
        Bytes buffer = expected;
        EXPECT_EQ(FindResponse(buffer.data(), Len(buffer), function, 1, Len(expected)), 0);
        buffer.insert(buffer.begin(), {0x00, 0xFF, 0x01});
        EXPECT_EQ(FindResponse(buffer.data(), Len(buffer), function, 1, Len(expected)), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(All, WorkedFramesTest, ::testing::ValuesIn(kMeanings),
                         [](const ::testing::TestParamInfo<Meaning>& row) {
                             std::string name;
                             for (const char* c = row.param.name; *c != '\0'; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name + "_" + std::to_string(row.index);
                         });

struct SearchCase {
    const char* what;
    Bytes buffer;
    int count;  // -1: the whole buffer
    std::uint8_t function;
    std::uint8_t address;
    std::int16_t frameLength;
    std::int16_t expected;
};

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.what << ": " << FormatHex(c.buffer);
}

std::vector<SearchCase> SearchCases() {
    const Bytes reply = WorkedBytes("multiplier reply 1");
    const Bytes other = WorkedBytes("multiplier reply 0");
    Bytes corrupt = reply;
    corrupt[4] = 0x02;  // data byte changed, CRC kept
    return {
        {"alone", reply, -1, 3, 1, 7, 0},
        {"after three bytes of noise", Join({{0xFF, 0x00, 0x12}, reply}), -1, 3, 1, 7, 3},
        {"other address", WithCrc({0x02, 0x03, 0x02, 0x00, 0x01}), -1, 3, 1, 7, -1},
        {"same reply searched for address 2", WithCrc({0x02, 0x03, 0x02, 0x00, 0x01}), -1, 3, 2, 7,
         0},
        {"exception reply", Join({WithCrc({0x01, 0x83, 0x02}), {0x00, 0x00}}), -1, 3, 1, 7, -1},
        {"corrupt data byte", corrupt, -1, 3, 1, 7, -1},
        {"two replies: the first wins", Join({reply, other}), -1, 3, 1, 7, 0},
        {"count one short of the frame", reply, 6, 3, 1, 7, -1},
        {"reply beyond the count", Join({{0x00, 0x00, 0x00}, reply}), 9, 3, 1, 7, -1},
        {"valid reply inside a corrupt one", Join({{0x01, 0x03, 0x02}, reply}), -1, 3, 1, 7, 3},
        {"stray late reply ahead of the next", Join({Bytes(other.begin(), other.end() - 1), reply}),
         -1, 3, 1, 7, 6},
        {"other function code", Join({reply, {0x00}}), -1, 6, 1, 8, -1},
        {"write echo", WorkedBytes("baud 9600"), -1, 6, 1, 8, 0},
        {"longer read reply", Join({{0x55}, ReadReply(1, {0x00, 0x01, 0x00, 0x02})}), -1, 3, 1, 9,
         1},
        {"no frame length", reply, -1, 3, 1, 0, -1},
        {"frame length 1", reply, -1, 3, 1, 1, -1},
        {"negative count", reply, -5, 3, 1, 7, -1},
    };
}

class FindResponseCases : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FindResponseCases, Position) {
    const SearchCase& row = GetParam();
    const Bytes& buffer = row.buffer;
    const auto count = static_cast<std::int16_t>(row.count == -1 ? Len(buffer) : row.count);
    EXPECT_EQ(FindResponse(buffer.data(), count, row.function, row.address, row.frameLength),
              row.expected)
        << row.what;
}

INSTANTIATE_TEST_SUITE_P(All, FindResponseCases, ::testing::ValuesIn(SearchCases()));

TEST(FindResponse, ReplyAtTheEndOfAFullBuffer) {
    Bytes buffer(kRxBufSize, 0x01);
    const Bytes reply = WorkedBytes("multiplier reply 1");
    std::copy(reply.begin(), reply.end(), buffer.end() - 7);
    EXPECT_EQ(FindResponse(buffer.data(), Len(buffer), 3, 1, 7), kRxBufSize - 7);
}

TEST(CrcHolds, WorkedFramesAtAnOffset) {
    const Bytes request = WorkedBytes("poll system block");
    const Bytes reply = WorkedBytes("multiplier reply 1");
    const Bytes exception = WithCrc({0x01, 0x83, 0x02});
    const Bytes noisy = Join({{0x00, 0xFF, 0x3C}, reply, {0x55}});
    const struct {
        const char* what;
        const Bytes& buffer;
        int offset;
        int length;
        bool holds;
    } rows[] = {
        {"a request", request, 0, 8, true},
        {"a reply after noise", noisy, 3, 7, true},
        {"the noise taken for the frame", noisy, 0, 7, false},
        {"one byte too many", noisy, 3, 8, false},
        {"one byte too few", noisy, 3, 6, false},
        {"an exception reply", exception, 0, 5, true},
        {"no room for a CRC", reply, 0, 1, false},
        {"nothing at all", reply, 0, 0, false},
        {"a negative offset", noisy, -1, 7, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(CrcHolds(row.buffer.data(), row.offset, row.length), row.holds) << row.what;
    }
    EXPECT_FALSE(CrcHolds(nullptr, 0, 8));
    // Two bytes carry the CRC of nothing, which is the initial value.
    const Bytes empty = {0xFF, 0xFF};
    EXPECT_TRUE(CrcHolds(empty.data(), 0, 2));
}

TEST(CrcHolds, AnyCorruptedByteBreaksIt) {
    const Bytes reply = WorkedBytes("multiplier reply 1");
    for (std::size_t at = 0; at < reply.size(); ++at) {
        for (int flip : {0x01, 0x80, 0xFF}) {
            Bytes corrupt = Join({{0x00}, reply});
            corrupt[at + 1] = static_cast<std::uint8_t>(corrupt[at + 1] ^ flip);
            EXPECT_FALSE(CrcHolds(corrupt.data(), 1, Len(reply))) << "byte " << at;
        }
    }
}

TEST(HexTrace, TwoUpperCaseDigitsCarriageReturnBlank) {
    const Bytes request = WorkedBytes("read 10 at 0");
    EXPECT_EQ(HexTrace(request.data(), 8), "01\r 03\r 00\r 00\r 00\r 0A\r C5\r CD\r ");
    EXPECT_EQ(HexTrace(request.data(), 0), "");
}

}  // namespace
