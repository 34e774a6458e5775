// SPDX-License-Identifier: GPL-3.0-or-later
// Network port names, RTU <-> MBAP, and which Modbus TCP replies the client keeps.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/FailureReason.h"
#include "link/MbapFrames.h"
#include "link/ModbusFrames.h"
#include "link/NetworkPort.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/WorkedFrames.h"

namespace {

TEST(NetworkPort, NamesAndTheirParts) {
    const struct {
        const char* name;
        bool network;  // never a device path
        std::optional<NetworkPort> parts;
        const char* label;
    } rows[] = {
        {"rtu+tcp://192.168.1.20:4001", true,
         NetworkPort{NetworkFraming::RtuOverTcp, "192.168.1.20", 4001, 0}, "192.168.1.20:4001"},
        {"tcp://gw-3.plant.example:502", true,
         NetworkPort{NetworkFraming::ModbusTcp, "gw-3.plant.example", 502, 0},
         "gw-3.plant.example:502"},
        {"TCP://10.0.0.7:502/", true, NetworkPort{NetworkFraming::ModbusTcp, "10.0.0.7", 502, 0},
         "10.0.0.7:502"},
        {"tcp://[fe80::1]:1502", true, NetworkPort{NetworkFraming::ModbusTcp, "fe80::1", 1502, 0},
         "[fe80::1]:1502"},
        {"rtu+tcp://10.0.0.7:4001?pause=50", true,
         NetworkPort{NetworkFraming::RtuOverTcp, "10.0.0.7", 4001, 50}, "10.0.0.7:4001"},
        {"tcp://10.0.0.7:502?pause=1000", true,
         NetworkPort{NetworkFraming::ModbusTcp, "10.0.0.7", 502, 1000}, "10.0.0.7:502"},
        // Malformed, but still a network name: the opening says what is wrong.
        {"tcp://10.0.0.7", true, std::nullopt, ""},
        {"tcp://10.0.0.7:0", true, std::nullopt, ""},
        {"tcp://10.0.0.7:65536", true, std::nullopt, ""},
        {"tcp://10.0.0.7:50x", true, std::nullopt, ""},
        {"tcp://:502", true, std::nullopt, ""},
        {"tcp://a b:502", true, std::nullopt, ""},
        {"tcp://[fe80::1:502", true, std::nullopt, ""},
        {"tcp://10.0.0.7:502?pause=1001", true, std::nullopt, ""},
        {"tcp://10.0.0.7:502?wait=10", true, std::nullopt, ""},
        // Not a network name at all.
        {"/dev/ttyUSB0", false, std::nullopt, ""},
        {"3", false, std::nullopt, ""},
        {"udp://10.0.0.7:502", false, std::nullopt, ""},
        {"tcp:/10.0.0.7:502", false, std::nullopt, ""},
        {"", false, std::nullopt, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsNetworkPortName(row.name), row.network);
        const std::optional<NetworkPort> parts = ParseNetworkPort(row.name);
        ASSERT_EQ(parts.has_value(), row.parts.has_value());
        if (parts) {
            EXPECT_EQ(parts->framing, row.parts->framing);
            EXPECT_EQ(parts->host, row.parts->host);
            EXPECT_EQ(parts->port, row.parts->port);
            EXPECT_EQ(parts->pauseMs, row.parts->pauseMs);
        }
        EXPECT_EQ(GatewayLabel(row.name), row.label);
    }
}

// A malformed gateway address is bad usage, told before any connection is tried.
TEST(NetworkPort, MalformedNamesSayWhatIsWrong) {
    const struct {
        const char* name;
        NetworkNameProblem problem;
    } rows[] = {
        {"tcp://10.0.0.7:502", NetworkNameProblem::None},
        {"rtu+tcp://[fe80::1]:4001?pause=0", NetworkNameProblem::None},
        {"/dev/ttyUSB0", NetworkNameProblem::None},
        {"udp://10.0.0.7:99999", NetworkNameProblem::None},
        {"tcp://host:99999", NetworkNameProblem::BadPort},
        {"tcp://host:0", NetworkNameProblem::BadPort},
        {"tcp://host:", NetworkNameProblem::BadPort},
        {"tcp://host:5o2", NetworkNameProblem::BadPort},
        {"tcp://host", NetworkNameProblem::NoPort},
        {"tcp://[fe80::1]", NetworkNameProblem::NoPort},
        {"tcp://:502", NetworkNameProblem::BadHost},
        {"tcp://a b:502", NetworkNameProblem::BadHost},
        {"tcp://[fe80::1:502", NetworkNameProblem::BadHost},
        {"tcp://fe80::1:502", NetworkNameProblem::BadHost},
        {"tcp://host:502?pause=-1", NetworkNameProblem::BadPause},
        {"tcp://host:502?pause=1001", NetworkNameProblem::BadPause},
        {"tcp://host:502?pause=", NetworkNameProblem::BadPause},
        {"tcp://host:502?wait=10", NetworkNameProblem::BadOption},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(NetworkNameProblemOf(row.name), row.problem) << row.name;
        // A name with a problem never parses, one without parses when it is a network name.
        EXPECT_EQ(ParseNetworkPort(row.name).has_value(),
                  row.problem == NetworkNameProblem::None && IsNetworkPortName(row.name))
            << row.name;
    }
}

// The request as a Modbus TCP gateway receives it: transaction id, protocol 0, the length of
// unit id and PDU, the slave address as unit id, the PDU; no CRC.
TEST(Mbap, RequestsFromRtuFrames) {
    const struct {
        const char* what;
        Bytes rtu;
        std::uint16_t transaction;
        const char* adu;  // empty: not sent
    } rows[] = {
        {"settings read", WorkedBytes("poll system block"), 1,
         "00 01 00 00 00 06 01 03 03 00 00 13"},
        {"measurement read, high id", WorkedBytes("poll measurement block"), 0xABCD,
         "AB CD 00 00 00 06 01 03 00 00 00 29"},
        {"write of two registers", WorkedBytes("PT 100"), 7,
         "00 07 00 00 00 0B 01 10 00 0E 00 02 04 00 64 00 00"},
        {"broadcast", WithCrc({0x00, 0x06, 0x00, 0x00, 0x00, 0x05}), 2,
         "00 02 00 00 00 06 00 06 00 00 00 05"},
        {"bad CRC", ParseHex("01 03 03 00 00 13 04 44"), 1, ""},
        {"address and CRC only", WithCrc({0x01}), 1, ""},
        {"nothing", {}, 1, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Bytes adu = MbapOfRtu(row.rtu.data(), row.rtu.size(), row.transaction);
        EXPECT_EQ(FormatHex(adu), row.adu);
    }
    // The longest PDU MBAP carries (253 bytes) goes; one byte more does not.
    Bytes longest(254, 0x10);
    longest[0] = 1;
    EXPECT_EQ(MbapOfRtu(WithCrc(longest).data(), longest.size() + 2, 1).size(), 7u + 253u);
    longest.push_back(0);
    EXPECT_TRUE(MbapOfRtu(WithCrc(longest).data(), longest.size() + 2, 1).empty());
}

// What the client hands up after a request with transaction id 1 went out: the RTU frames
// of the replies that count, each with a CRC of its own.
TEST(Mbap, RepliesThatCountBecomeRtuFrames) {
    const Bytes settingsReply = ReadReply(1, Bytes(38, 0x00));
    std::string settingsAdu = "00 01 00 00 00 29 01 03 26";
    for (int i = 0; i < 38; ++i) {
        settingsAdu += " 00";
    }
    const struct {
        const char* what;
        std::vector<std::string> chunks;  // as they come off the connection
        Bytes rtu;
        int stale;
        int resyncs;
    } rows[] = {
        {"the reply", {settingsAdu}, settingsReply, 0, 0},
        {"the reply in three pieces",
         {settingsAdu.substr(0, 11), settingsAdu.substr(12, 35), settingsAdu.substr(48)},
         settingsReply,
         0,
         0},
        {"exception 10 from the gateway",
         {"00 01 00 00 00 03 01 83 0A"},
         WithCrc({0x01, 0x83, 0x0A}),
         0,
         0},
        {"exception 11 from the gateway",
         {"00 01 00 00 00 03 01 83 0B"},
         WithCrc({0x01, 0x83, 0x0B}),
         0,
         0},
        {"another unit's reply is passed on: the search tells it apart",
         {"00 01 00 00 00 05 07 03 02 00 2A"},
         WithCrc({0x07, 0x03, 0x02, 0x00, 0x2A}),
         0,
         0},
        {"a stale reply ahead of the reply, in one piece",
         {"00 00 00 00 00 05 01 03 02 00 2A " + settingsAdu},
         settingsReply,
         1,
         0},
        {"a stale reply only", {"FF FF 00 00 00 05 01 03 02 00 2A"}, {}, 1, 0},
        {"the reply twice: the second is dropped", {settingsAdu, settingsAdu}, settingsReply, 1, 0},
        {"protocol id 1: no framing past it", {"00 01 00 01 00 03 01 83 0B"}, {}, 0, 1},
        {"length 1: too short for unit id and function", {"00 01 00 00 00 01 01"}, {}, 0, 1},
        {"length 255: longer than any frame", {"00 01 00 00 00 FF 01 03"}, {}, 0, 1},
        {"a header alone waits for the rest", {"00 01 00 00 00 06 01 03"}, {}, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        MbapClient client;
        const Bytes request = WorkedBytes("poll system block");
        ASSERT_FALSE(client.Request(request.data(), request.size()).empty());
        Bytes rtu;
        for (const std::string& chunk : row.chunks) {
            const Bytes bytes = ParseHex(chunk);
            const Bytes out = client.Receive(bytes.data(), bytes.size());
            rtu.insert(rtu.end(), out.begin(), out.end());
        }
        EXPECT_EQ(FormatHex(rtu), FormatHex(row.rtu));
        EXPECT_EQ(client.StaleDropped(), row.stale);
        EXPECT_EQ(client.Resyncs(), row.resyncs);
    }
}

// The ids move on with each request and across a new connection, so a reply to the request
// before, or to one of a connection gone, never passes for the reply to this one.
TEST(Mbap, EachRequestWaitsForItsOwnId) {
    MbapClient client;
    const Bytes request = WorkedBytes("probe address 1");
    const Bytes first = client.Request(request.data(), request.size());
    const Bytes second = client.Request(request.data(), request.size());
    ASSERT_EQ(first.size(), 12u);
    EXPECT_EQ(FormatHex(Bytes(first.begin(), first.begin() + 2)), "00 01");
    EXPECT_EQ(FormatHex(Bytes(second.begin(), second.begin() + 2)), "00 02");

    const Bytes lateFirst = ParseHex("00 01 00 00 00 05 01 03 02 00 01");
    EXPECT_TRUE(client.Receive(lateFirst.data(), lateFirst.size()).empty());
    const Bytes toSecond = ParseHex("00 02 00 00 00 05 01 03 02 00 01");
    EXPECT_EQ(FormatHex(client.Receive(toSecond.data(), toSecond.size())),
              FormatHex(ReadReply(1, {0x00, 0x01})));

    // Half a reply, then the connection is new: its rest is no reply to the next request.
    const Bytes third = client.Request(request.data(), request.size());
    const Bytes half = ParseHex("00 03 00 00 00 05 01");
    EXPECT_TRUE(client.Receive(half.data(), half.size()).empty());
    client.Reset();
    const Bytes fourth = client.Request(request.data(), request.size());
    EXPECT_EQ(FormatHex(Bytes(fourth.begin(), fourth.begin() + 2)), "00 04");
    const Bytes toThird = ParseHex("00 03 00 00 00 05 01 03 02 00 01");
    EXPECT_TRUE(client.Receive(toThird.data(), toThird.size()).empty());

    // A frame that is not sent leaves nothing awaited.
    const Bytes broken = ParseHex("01 03 03 00 00 01 00 00");
    EXPECT_TRUE(client.Request(broken.data(), broken.size()).empty());
    const Bytes toFourth = ParseHex("00 04 00 00 00 05 01 03 02 00 01");
    EXPECT_TRUE(client.Receive(toFourth.data(), toFourth.size()).empty());
}

// After a settings read (id 1) that got no reply and a measurement read (id 2): a reply to
// the settings read is a late reply, noted and never handed up as bytes; one that does not
// fit the settings read, or answers it a second time, is dropped; bytes that make no frame
// are noted as a bad frame.
TEST(Mbap, LateRepliesAndBadFramesAreNoted) {
    const Bytes settings = WorkedBytes("poll system block");
    const Bytes measurements = WorkedBytes("poll measurement block");
    std::string settingsReply = "00 01 00 00 00 29 01 03 26";
    for (int i = 0; i < 38; ++i) {
        settingsReply += " 00";
    }
    const std::string measurementReply = "00 02 00 00 00 05 01 03 02 12 34";
    using Kind = LineNote::Kind;
    const struct {
        const char* what;
        std::vector<std::string> chunks;
        const char* rtu;  // handed up
        std::vector<Kind> notes;
        int stale;
    } rows[] = {
        {"the late settings reply, then the reply",
         {settingsReply, measurementReply},
         "01 03 02 12 34 B5 33",
         {Kind::LateReply},
         1},
        {"the late settings reply twice", {settingsReply, settingsReply}, "", {Kind::LateReply}, 2},
        {"id 1 with the measurement read's data", {"00 01 00 00 00 05 01 03 02 12 34"}, "", {}, 1},
        {"id 1 from another unit", {"00 01 00 00 00 03 07 83 02"}, "", {}, 1},
        {"id 1 refused", {"00 01 00 00 00 03 01 83 02"}, "", {Kind::LateReply}, 1},
        {"an id never sent", {"00 09 00 00 00 05 01 03 02 12 34"}, "", {}, 1},
        {"protocol id 1", {"00 02 00 01 00 05 01 03 02 12 34"}, "", {Kind::BadFrame}, 0},
        {"length 0", {"00 02 00 00 00 00 01 03"}, "", {Kind::BadFrame}, 0},
        {"length FFFF", {"00 02 00 00 FF FF 01 03"}, "", {Kind::BadFrame}, 0},
        {"garbage, then the reply",
         {"12 34 56 78 9A BC DE", measurementReply},
         "01 03 02 12 34 B5 33",
         {Kind::BadFrame},
         0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        MbapClient client;
        ASSERT_FALSE(client.Request(settings.data(), settings.size()).empty());
        ASSERT_FALSE(client.Request(measurements.data(), measurements.size()).empty());
        Bytes rtu;
        for (const std::string& chunk : row.chunks) {
            const Bytes bytes = ParseHex(chunk);
            const Bytes out = client.Receive(bytes.data(), bytes.size());
            rtu.insert(rtu.end(), out.begin(), out.end());
        }
        EXPECT_EQ(FormatHex(rtu), row.rtu);
        const std::vector<LineNote> notes = client.TakeNotes();
        ASSERT_EQ(notes.size(), row.notes.size());
        for (std::size_t i = 0; i < notes.size(); ++i) {
            EXPECT_EQ(notes[i].kind, row.notes[i]);
            if (notes[i].kind == Kind::LateReply) {
                EXPECT_EQ(notes[i].request, settings);
                EXPECT_TRUE(
                    CrcHolds(notes[i].bytes.data(), 0, static_cast<int>(notes[i].bytes.size())));
                EXPECT_EQ(notes[i].bytes[0], 1);
            } else {
                EXPECT_EQ(FormatHex(Bytes(notes[i].bytes.begin(), notes[i].bytes.begin() + 2)),
                          row.chunks[0].substr(0, 5));
            }
        }
        EXPECT_TRUE(client.TakeNotes().empty()) << "handed out once";
        EXPECT_EQ(client.StaleDropped(), row.stale);
    }
}

// What a Modbus TCP gateway sends looks like MBAP on a line opened as RTU over TCP; an RTU
// reply does not.
TEST(Mbap, WhatLooksLikeMbap) {
    const struct {
        const char* what;
        const char* bytes;
        bool mbap;
    } rows[] = {
        {"a reply", "00 01 00 00 00 05 01 03 02 12 34", true},
        {"a gateway's exception", "00 01 00 00 00 03 01 83 0B", true},
        {"two of them", "00 01 00 00 00 03 01 83 0B 00 02 00 00 00 03 01 83 0B", true},
        {"a header alone", "00 01 00 00 00 05 01", false},
        {"protocol id 1", "00 01 00 01 00 03 01 83 0B", false},
        {"length 1", "00 01 00 00 00 01 01 83", false},
        {"an RTU reply", "01 03 02 12 34 B5 33", false},
        {"an RTU settings reply", "01 03 26 00 00 00 00 00 00 00 00", false},
    };
    for (const auto& row : rows) {
        const Bytes bytes = ParseHex(row.bytes);
        EXPECT_EQ(LooksLikeMbap(bytes.data(), bytes.size()), row.mbap) << row.what;
    }
}

// A gateway's exception, made an RTU frame, is judged as the exception it is.
TEST(Mbap, GatewayExceptionsReachTheVerdict) {
    for (const std::uint8_t code : {std::uint8_t{0x0A}, std::uint8_t{0x0B}}) {
        MbapClient client;
        const Bytes request = WorkedBytes("poll measurement block");
        (void)client.Request(request.data(), request.size());
        const Bytes adu = {0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x01, 0x83, code};
        const Bytes rtu = client.Receive(adu.data(), adu.size());
        const ReplyVerdict verdict =
            JudgeCollection(rtu.data(), static_cast<int>(rtu.size()), 0x03, 1, 87, request.data(),
                            static_cast<int>(request.size()));
        EXPECT_EQ(verdict.reason, FailureReason::Exception);
        EXPECT_EQ(verdict.exceptionCode, code);
    }
}

// The server's side: requests off the stream, its answers as ADUs.
TEST(Mbap, StreamAndAnswersRoundTrip) {
    MbapStream stream;
    const Bytes two =
        ParseHex("12 34 00 00 00 06 05 03 03 00 00 13 12 35 00 00 00 06 05 06 00 08 00 04");
    stream.Feed(two.data(), 5);
    EXPECT_FALSE(stream.Next().has_value());
    stream.Feed(two.data() + 5, two.size() - 5);
    const std::optional<MbapFrame> first = stream.Next();
    const std::optional<MbapFrame> second = stream.Next();
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(stream.Next().has_value());
    EXPECT_EQ(first->transaction, 0x1234);
    EXPECT_EQ(FormatHex(RtuOfMbap(*first)), FormatHex(WithCrc(ParseHex("05 03 03 00 00 13"))));
    EXPECT_EQ(FormatHex(RtuOfMbap(*second)), FormatHex(WithCrc(ParseHex("05 06 00 08 00 04"))));
    EXPECT_EQ(FormatHex(MbapBytes(*second)), "12 35 00 00 00 06 05 06 00 08 00 04");
    EXPECT_EQ(stream.Held(), 0u);
}

}  // namespace
