// Modbus RTU frames: CRC, request builders, reply search, trace text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "link/ModbusFrames.h"

namespace {

std::vector<std::uint8_t> Hex(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    std::istringstream in(text);
    unsigned value = 0;
    while (in >> std::hex >> value) {
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

std::int16_t Len(const std::vector<std::uint8_t>& bytes) {
    return static_cast<std::int16_t>(bytes.size());
}

// Bit-by-bit CRC-16/MODBUS, written from the polynomial rather than the tables.
std::uint16_t ReferenceCrc(const std::vector<std::uint8_t>& bytes) {
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                                 : static_cast<std::uint16_t>(crc >> 1);
        }
    }
    // Wire order: low-order byte first, so it becomes the high byte of the result.
    return static_cast<std::uint16_t>((crc & 0xFF) << 8 | crc >> 8);
}

TEST(ModbusCrc16, WorkedRequestAndEmptyInput) {
    const std::vector<std::uint8_t> request = Hex("01 03 00 00 00 0A");
    EXPECT_EQ(ModbusCrc16(request.data(), Len(request)), 0xC5CD);
    EXPECT_EQ(ModbusCrc16(request.data(), 0), 0xFFFF);
    EXPECT_EQ(ModbusCrc16(nullptr, 0), 0xFFFF);
    EXPECT_EQ(ModbusCrc16(request.data(), -1), 0xFFFF);
}

// With one byte of input the table index runs through every value, so every entry of
// both tables is compared with the polynomial; longer inputs check how entries chain.
TEST(ModbusCrc16, TablesAgreeWithThePolynomial) {
    for (int b = 0; b < 256; ++b) {
        const std::vector<std::uint8_t> one{static_cast<std::uint8_t>(b)};
        ASSERT_EQ(ModbusCrc16(one.data(), 1), ReferenceCrc(one)) << "byte " << b;
    }
    std::vector<std::uint8_t> longer;
    std::uint32_t seed = 12345;
    for (int n = 0; n < 300; ++n) {
        seed = seed * 1103515245U + 12345U;
        longer.push_back(static_cast<std::uint8_t>(seed >> 16));
        ASSERT_EQ(ModbusCrc16(longer.data(), Len(longer)), ReferenceCrc(longer)) << n;
    }
}

enum class Kind { Read, WriteSingle, WriteTwo, Reply };

struct WorkedFrame {
    const char* what;
    Kind kind;
    std::uint16_t reg;  // for a reply: the function code it answers
    std::uint16_t first;
    std::uint16_t second;
    const char* hex;
};

// Every worked frame of the command descriptions, for slave address 1.
const WorkedFrame kWorkedFrames[] = {
    {"read 10 registers at 0", Kind::Read, 0x0000, 10, 0, "01 03 00 00 00 0A C5 CD"},
    {"poll: system parameters", Kind::Read, 0x0300, 19, 0, "01 03 03 00 00 13 04 43"},
    {"poll: measurements", Kind::Read, 0x0000, 41, 0, "01 03 00 00 00 29 84 14"},
    {"address probe", Kind::Read, 0x0300, 1, 0, "01 03 03 00 00 01 84 4E"},
    {"baud 9600", Kind::WriteSingle, 0x0008, 3, 0, "01 06 00 08 00 03 48 09"},
    {"baud 19200", Kind::WriteSingle, 0x0008, 4, 0, "01 06 00 08 00 04 09 CB"},
    {"odd parity", Kind::WriteSingle, 0x0006, 2, 0, "01 06 00 06 00 02 E8 0A"},
    {"even parity", Kind::WriteSingle, 0x0006, 1, 0, "01 06 00 06 00 01 A8 0B"},
    {"PT 100", Kind::WriteTwo, 0x000E, 100, 0, "01 10 00 0E 00 02 04 00 64 00 00 33 FC"},
    {"PT confirmation", Kind::Reply, 0x10, 0, 0, "01 10 00 0E 00 02 20 0B"},
    {"CT 5", Kind::WriteTwo, 0x0012, 5, 0, "01 10 00 12 00 02 04 00 05 00 00 63 7B"},
    {"CT 64000", Kind::WriteTwo, 0x0012, 64000, 0, "01 10 00 12 00 02 04 FA 00 00 00 43 A2"},
    {"wiring mode 3", Kind::WriteSingle, 0x0002, 3, 0, "01 06 00 02 00 03 68 0B"},
    {"address 1 to 5", Kind::WriteSingle, 0x0000, 5, 0, "01 06 00 00 00 05 49 C9"},
    {"accuracy flag 1", Kind::WriteSingle, 0x0022, 1, 0, "01 06 00 22 00 01 E8 00"},
    {"accuracy flag 0", Kind::WriteSingle, 0x0022, 0, 0, "01 06 00 22 00 00 29 C0"},
    {"clear: 0x0004 := 1", Kind::WriteSingle, 0x0004, 1, 0, "01 06 00 04 00 01 09 CB"},
    {"clear: 0x001A := 0", Kind::WriteSingle, 0x001A, 0, 0, "01 06 00 1A 00 00 A8 0D"},
    {"clear: 0x001C := 0", Kind::WriteSingle, 0x001C, 0, 0, "01 06 00 1C 00 00 48 0C"},
    {"clear: 0x0004 := 0", Kind::WriteSingle, 0x0004, 0, 0, "01 06 00 04 00 00 C8 0B"},
    {"init: wiring 0", Kind::WriteSingle, 0x0002, 0, 0, "01 06 00 02 00 00 28 0A"},
    {"init: 0x001E := 0", Kind::WriteSingle, 0x001E, 0, 0, "01 06 00 1E 00 00 E9 CC"},
    {"init: 0x0020 := 3", Kind::WriteSingle, 0x0020, 3, 0, "01 06 00 20 00 03 C8 01"},
    {"init: parity code 0", Kind::WriteSingle, 0x0006, 0, 0, "01 06 00 06 00 00 69 CB"},
    {"init: address 1", Kind::WriteSingle, 0x0000, 1, 0, "01 06 00 00 00 01 48 0A"},
    {"multiplier refresh", Kind::Read, 0x030A, 1, 0, "01 03 03 0A 00 01 A4 4C"},
    {"multiplier reply 1", Kind::Reply, 0x03, 0, 0, "01 03 02 00 01 79 84"},
    {"multiplier reply 0", Kind::Reply, 0x03, 0, 0, "01 03 02 00 00 B8 44"},
};

class WorkedFrames : public ::testing::TestWithParam<WorkedFrame> {};

TEST_P(WorkedFrames, BuiltByteForByteAndRepliesFound) {
    const WorkedFrame& row = GetParam();
    const std::vector<std::uint8_t> expected = Hex(row.hex);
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
        ASSERT_EQ(std::vector<std::uint8_t>(frame, frame + length), expected);
        // Nothing past the frame is touched.
        EXPECT_EQ(frame[length], 0xEE);
    }
    if (function != 0) {
        std::vector<std::uint8_t> buffer = expected;
        EXPECT_EQ(FindResponse(buffer.data(), Len(buffer), function, 1, Len(expected)), 0);
        buffer.insert(buffer.begin(), {0x00, 0xFF, 0x01});
        EXPECT_EQ(FindResponse(buffer.data(), Len(buffer), function, 1, Len(expected)), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(All, WorkedFrames, ::testing::ValuesIn(kWorkedFrames),
                         [](const ::testing::TestParamInfo<WorkedFrame>& row) {
                             std::string name;
                             for (const char* c = row.param.what; *c != '\0'; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name + "_" + std::to_string(row.index);
                         });

struct SearchCase {
    const char* what;
    const char* buffer;
    int count;  // -1: the whole buffer
    std::uint8_t function;
    std::uint8_t address;
    std::int16_t frameLength;
    std::int16_t expected;
};

const SearchCase kSearchCases[] = {
    {"alone", "01 03 02 00 01 79 84", -1, 3, 1, 7, 0},
    {"after three bytes of noise", "FF 00 12 01 03 02 00 01 79 84", -1, 3, 1, 7, 3},
    {"other address", "02 03 02 00 01 3D 84", -1, 3, 1, 7, -1},
    {"same reply searched for address 2", "02 03 02 00 01 3D 84", -1, 3, 2, 7, 0},
    {"exception reply", "01 83 02 C0 F1 00 00", -1, 3, 1, 7, -1},
    {"corrupt data byte", "01 03 02 00 02 79 84", -1, 3, 1, 7, -1},
    {"two replies: the first wins", "01 03 02 00 01 79 84 01 03 02 00 00 B8 44", -1, 3, 1, 7, 0},
    {"count one short of the frame", "01 03 02 00 01 79 84", 6, 3, 1, 7, -1},
    {"reply beyond the count", "00 00 00 01 03 02 00 01 79 84", 9, 3, 1, 7, -1},
    {"valid reply inside a corrupt one", "01 03 02 01 03 02 00 01 79 84", -1, 3, 1, 7, 3},
    {"stray late reply ahead of the next", "01 03 02 00 00 B8 01 03 02 00 01 79 84", -1, 3, 1, 7,
     6},
    {"other function code", "01 03 02 00 01 79 84 00", -1, 6, 1, 8, -1},
    {"write echo", "01 06 00 08 00 03 48 09", -1, 6, 1, 8, 0},
    {"longer read reply", "55 01 03 04 00 01 00 02 2A 32", -1, 3, 1, 9, 1},
    {"no frame length", "01 03 02 00 01 79 84", -1, 3, 1, 0, -1},
    {"frame length 1", "01 03 02 00 01 79 84", -1, 3, 1, 1, -1},
    {"negative count", "01 03 02 00 01 79 84", -5, 3, 1, 7, -1},
};

class FindResponseCases : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FindResponseCases, Position) {
    const SearchCase& row = GetParam();
    const std::vector<std::uint8_t> buffer = Hex(row.buffer);
    const auto count = static_cast<std::int16_t>(row.count == -1 ? Len(buffer) : row.count);
    EXPECT_EQ(FindResponse(buffer.data(), count, row.function, row.address, row.frameLength),
              row.expected)
        << row.what;
}

INSTANTIATE_TEST_SUITE_P(All, FindResponseCases, ::testing::ValuesIn(kSearchCases));

TEST(FindResponse, ReplyAtTheEndOfAFullBuffer) {
    std::vector<std::uint8_t> buffer(kRxBufSize, 0x01);
    const std::vector<std::uint8_t> reply = Hex("01 03 02 00 01 79 84");
    std::copy(reply.begin(), reply.end(), buffer.end() - 7);
    EXPECT_EQ(FindResponse(buffer.data(), Len(buffer), 3, 1, 7), kRxBufSize - 7);
}

TEST(HexTrace, TwoUpperCaseDigitsCarriageReturnBlank) {
    const std::vector<std::uint8_t> request = Hex("01 03 00 00 00 0A C5 CD");
    EXPECT_EQ(HexTrace(request.data(), 8), "01\r 03\r 00\r 00\r 00\r 0A\r C5\r CD\r ");
    EXPECT_EQ(HexTrace(request.data(), 0), "");
}

}  // namespace
