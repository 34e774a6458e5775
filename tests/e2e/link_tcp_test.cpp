// SPDX-License-Identifier: GPL-3.0-or-later
// The gateway backends on real TCP connections to a server the test plays, on 127.0.0.1:
// bytes both ways, Modbus TCP through the core's framed exchange, a connection dropped and
// taken up again, the back-off, the connect timeout, the pause option.

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/MeterLink.h"
#include "core/PortOpening.h"
#include "link/Clock.h"
#include "link/LineBackend.h"
#include "link/MSComm.h"
#include "link/TcpBackend.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/WorkedFrames.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

const LineSettings kLine{9600, 'N', 8, 2};

// Waits for the backend to have `count` bytes, at most 2 s.
bool WaitForBytes(TcpBackend& backend, std::size_t count) {
    const auto until = steady_clock::now() + milliseconds(2000);
    while (backend.BytesWaiting() < count) {
        if (!backend.IsOpen() || steady_clock::now() > until) {
            return false;
        }
        backend.WaitReadable(50);
    }
    return true;
}

TEST(TcpBackend, RtuOverTcpPassesTheBytesAsTheyAre) {
    LoopbackServer gateway;
    TcpBackend backend;
    ASSERT_FALSE(backend.Open(gateway.Url("rtu+tcp://"), kLine));
    ASSERT_TRUE(gateway.Accept());
    // The line settings are the gateway's serial side: nothing to apply here.
    EXPECT_FALSE(backend.Apply(LineSettings{19200, 'E', 8, 1}));

    const Bytes request = WorkedBytes("poll system block");
    ASSERT_TRUE(backend.Queue(request.data(), request.size()));
    EXPECT_EQ(FormatHex(gateway.Read(request.size())), FormatHex(request));
    // Whatever the gateway sends comes up unchanged, even what is no frame.
    const Bytes noise = {0x00, 0xFF, 0x3C, 0x01, 0x03};
    ASSERT_TRUE(gateway.Write(noise));
    ASSERT_TRUE(WaitForBytes(backend, noise.size()));
    EXPECT_EQ(FormatHex(backend.TakeAll()), FormatHex(noise));
    EXPECT_FALSE(backend.TakeFault());
}

// The core's framed exchange over Modbus TCP: the request leaves as an ADU, a stale reply
// ahead of the right one is dropped, and the reply is found with the CRC the backend made.
TEST(TcpBackend, ModbusTcpThroughTheFramedExchange) {
    LoopbackServer gateway;
    TcpBackend backend;
    CMSComm comm(backend);
    SteadyClock clock;
    std::uint8_t tx[kTxFrameSize] = {};
    std::uint8_t rx[kRxBufSize] = {};
    MeterLink link(comm, clock, tx, rx);
    ASSERT_TRUE(
        OpenPort(comm, PortChoice{0, gateway.Url("tcp://"), 9600, 0}, OpeningSteps::Reopen));
    ASSERT_TRUE(gateway.Accept());

    const struct {
        const char* what;
        const char* before;  // sent by the gateway ahead of the reply
        const char* reply;   // the ADU answering transaction `id`
        FailureReason reason;
        std::uint8_t code;
    } rows[] = {
        {"the reply", "", "00 01 00 00 00 05 01 03 02 12 34", FailureReason::None, 0},
        {"a stale reply first", "00 01 00 00 00 05 01 03 02 99 99",
         "00 02 00 00 00 05 01 03 02 12 34", FailureReason::None, 0},
        {"exception 11 from the gateway", "", "00 03 00 00 00 03 01 83 0B",
         FailureReason::Exception, 0x0B},
        {"only a stale reply", "00 03 00 00 00 05 01 03 02 12 34", "", FailureReason::NoReply, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::int16_t length = BuildReadRequest(tx, 1, 0x0300, 1);
        std::thread server([&] {
            const Bytes adu = gateway.Read(12);
            ASSERT_EQ(adu.size(), 12u);
            EXPECT_EQ(FormatHex(Bytes(adu.begin() + 2, adu.end())),
                      "00 00 00 06 01 03 03 00 00 01");
            if (*row.before != '\0') {
                gateway.Write(ParseHex(row.before));
            }
            if (*row.reply != '\0') {
                gateway.Write(ParseHex(row.reply));
            }
        });
        FramedOptions options;
        options.function = kFnReadHolding;
        options.address = 1;
        options.replyLength = ReadReplyLength(1);
        options.timeoutMs = 300;
        const TransactionResult result = link.TransactFramed(length, options);
        server.join();
        EXPECT_EQ(result.verdict.reason, row.reason);
        if (row.reason == FailureReason::None) {
            ASSERT_TRUE(result.Found());
            EXPECT_EQ(FormatHex(Bytes(rx + result.found, rx + result.found + 7)),
                      FormatHex(ReadReply(1, {0x12, 0x34})));
        }
        EXPECT_EQ(result.verdict.exceptionCode, row.code);
    }
    EXPECT_EQ(backend.StaleReplies(), 2);
}

struct Recorder final : ExchangeObserver {
    std::vector<ExchangeRecord> records;
    void OnExchange(const ExchangeRecord& record) override { records.push_back(record); }
};

// A meter slower than the window's fixed wait, behind either kind of gateway: its reply to
// the exchange before comes during the next one. Over RTU it is found among the bytes; over
// Modbus TCP its transaction id tells it apart, and it never joins the bytes. Either way the
// next exchange's failure is a late reply through a gateway, and the record names the
// exchange it belonged to. A reply under that id that does not fit its request is no late
// reply.
TEST(TcpBackend, ALateReplyThroughEitherGatewayIsTold) {
    const Bytes late = ReadReply(7, {0x00, 0x07});
    const struct {
        const char* what;
        const char* scheme;
        const char* answer;  // sent once the second request has come
        FailureReason reason;
        std::int16_t at;  // where the record says the late reply starts; -2: no late reply
    } rows[] = {
        {"rtu over tcp", "rtu+tcp://", "07 03 02 00 07 71 86", FailureReason::LateReply, 0},
        {"modbus tcp", "tcp://", "00 01 00 00 00 05 07 03 02 00 07", FailureReason::LateReply, -1},
        {"modbus tcp, the id of the first request with another unit's data", "tcp://",
         "00 01 00 00 00 05 09 03 02 00 07", FailureReason::NoReply, -2},
    };
    ASSERT_EQ(FormatHex(late), rows[0].answer);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        LoopbackServer gateway;
        TcpBackend backend;
        CMSComm comm(backend);
        SteadyClock clock;
        std::uint8_t tx[kTxFrameSize] = {};
        std::uint8_t rx[kRxBufSize] = {};
        MeterLink link(comm, clock, tx, rx);
        ASSERT_TRUE(
            OpenPort(comm, PortChoice{0, gateway.Url(row.scheme), 9600, 0}, OpeningSteps::Reopen));
        ASSERT_TRUE(gateway.Accept());
        const bool mbap = std::string(row.scheme) == "tcp://";
        std::thread server([&] {
            const std::size_t size = mbap ? 12 : 8;
            ASSERT_EQ(gateway.Read(size).size(), size);
            ASSERT_EQ(gateway.Read(size).size(), size);
            gateway.Write(ParseHex(row.answer));
        });
        Recorder recorder;
        link.SetObserver(&recorder);
        TransactionOptions options;
        options.flush = FlushAt::None;
        options.function = kFnReadHolding;
        options.replyLength = ReadReplyLength(1);
        options.address = 7;
        const TransactionResult first = link.Transact(BuildReadRequest(tx, 7, 0x0300, 1), options);
        options.address = 8;
        const TransactionResult second = link.Transact(BuildReadRequest(tx, 8, 0x0300, 1), options);
        server.join();
        EXPECT_EQ(first.verdict.reason, FailureReason::NoReply);
        EXPECT_EQ(second.verdict.reason, row.reason);
        ASSERT_EQ(recorder.records.size(), 2u);
        const ExchangeRecord& record = recorder.records[1];
        ASSERT_EQ(record.lateReplyOf.has_value(), row.at != -2);
        if (row.reason == FailureReason::LateReply) {
            EXPECT_TRUE(second.verdict.throughGateway);
            EXPECT_EQ(second.verdict.otherAddress, 7);
            EXPECT_EQ(second.verdict.waitMs, 300u);
            EXPECT_EQ(record.lateReplyOf->sequence, recorder.records[0].sequence);
            EXPECT_FALSE(record.lateReplyOf->flushed);
            EXPECT_EQ(record.lateReplyOf->at, row.at);
            EXPECT_EQ(FormatHex(row.at < 0 ? record.lateReplyOf->frame : record.received),
                      FormatHex(late));
        }
        if (mbap) {
            EXPECT_TRUE(record.received.empty()) << "kept out of the search";
        }
        link.SetObserver(nullptr);
    }
}

// A gateway that closes the connection after each reply: the reply before the close is kept,
// the port stays open, and the next request goes out on a new connection at once.
TEST(TcpBackend, AGatewayThatClosesAfterEachReplyIsConnectedAgainAtOnce) {
    for (const char* scheme : {"rtu+tcp://", "tcp://"}) {
        SCOPED_TRACE(scheme);
        LoopbackServer gateway;
        TcpBackend backend;
        ASSERT_FALSE(backend.Open(gateway.Url(scheme), kLine));
        const Bytes request = WorkedBytes("probe address 1");
        const Bytes reply = ReadReply(1, {0x00, 0x01});
        const bool mbap = std::string(scheme) == "tcp://";
        for (int poll = 0; poll < 3; ++poll) {
            SCOPED_TRACE(poll);
            ASSERT_TRUE(backend.Queue(request.data(), request.size()));
            ASSERT_TRUE(gateway.Accept()) << "a connection for each request";
            const Bytes adu = gateway.Read(mbap ? 12 : request.size());
            ASSERT_EQ(adu.size(), mbap ? 12u : request.size());
            ASSERT_TRUE(gateway.Write(
                mbap ? Bytes{adu[0], adu[1], 0x00, 0x00, 0x00, 0x05, 0x01, 0x03, 0x02, 0x00, 0x01}
                     : reply));
            gateway.CloseClient();
            ASSERT_TRUE(WaitForBytes(backend, reply.size()));
            // The close is no fault, and what came before it is there to take.
            std::this_thread::sleep_for(milliseconds(50));
            EXPECT_EQ(backend.BytesWaiting(), reply.size());
            EXPECT_FALSE(backend.TakeFault());
            EXPECT_TRUE(backend.IsOpen());
            EXPECT_EQ(FormatHex(backend.TakeAll()), FormatHex(reply));
        }
        EXPECT_EQ(backend.Connections(), 3);
    }
}

// A gateway that closes the connection after a request went out and before any byte of its
// reply: a read is sent once more on a new connection; a write is not, its fault says the
// request may have reached the meter, and the port is closed.
TEST(TcpBackend, AReadIsAskedAgainAfterACloseAWriteIsNot) {
    const Bytes read = WorkedBytes("probe address 1");
    const Bytes write = WorkedBytes("baud 9600");
    {
        LoopbackServer gateway;
        TcpBackend backend;
        ASSERT_FALSE(backend.Open(gateway.Url("rtu+tcp://"), kLine));
        ASSERT_TRUE(gateway.Accept());
        ASSERT_TRUE(backend.Queue(read.data(), read.size()));
        ASSERT_EQ(gateway.Read(read.size()).size(), read.size());
        gateway.CloseClient();
        std::thread server([&] {
            ASSERT_TRUE(gateway.Accept());
            EXPECT_EQ(FormatHex(gateway.Read(read.size())), FormatHex(read)) << "asked again";
            gateway.Write(ReadReply(1, {0x00, 0x01}));
        });
        const bool replied = WaitForBytes(backend, 7);
        server.join();
        EXPECT_TRUE(replied);
        EXPECT_EQ(FormatHex(backend.TakeAll()), FormatHex(ReadReply(1, {0x00, 0x01})));
        EXPECT_FALSE(backend.TakeFault());
        // Closed again before the reply to the request asked again: no third time.
        ASSERT_TRUE(backend.Queue(read.data(), read.size()));
        ASSERT_EQ(gateway.Read(read.size()).size(), read.size());
        gateway.CloseClient();
        std::thread again([&] {
            ASSERT_TRUE(gateway.Accept());
            EXPECT_EQ(gateway.Read(read.size()).size(), read.size());
            gateway.CloseClient();
            EXPECT_FALSE(gateway.Pending(300));
        });
        EXPECT_FALSE(backend.WaitReadable(2000));
        again.join();
        const std::optional<PortError> fault = backend.TakeFault();
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->kind, PortErrorKind::Dropped);
        EXPECT_FALSE(backend.IsOpen());
    }
    LoopbackServer gateway;
    TcpBackend backend;
    ASSERT_FALSE(backend.Open(gateway.Url("rtu+tcp://"), kLine));
    ASSERT_TRUE(gateway.Accept());
    ASSERT_TRUE(backend.Queue(write.data(), write.size()));
    ASSERT_EQ(gateway.Read(write.size()).size(), write.size());
    gateway.CloseClient();
    EXPECT_FALSE(backend.WaitReadable(2000));
    const std::optional<PortError> fault = backend.TakeFault();
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->kind, PortErrorKind::Dropped);
    EXPECT_EQ(fault->device, gateway.Url("rtu+tcp://"));
    EXPECT_TRUE(fault->requestInDoubt);
    EXPECT_FALSE(backend.IsOpen());
    EXPECT_FALSE(backend.TakeFault()) << "handed out once";
    EXPECT_FALSE(gateway.Pending(300)) << "the write is not sent again";
    // The next opening connects again at once.
    EXPECT_FALSE(backend.Open(gateway.Url("rtu+tcp://"), kLine));
    EXPECT_TRUE(gateway.Accept());
}

// A gateway that closed the connection and takes no new one: the request that finds it gone
// leaves a fault of kind Dropped, the port closed.
TEST(TcpBackend, AGatewayGoneIsAFaultAtTheNextRequest) {
    LoopbackServer gateway;
    TcpBackend backend;
    ASSERT_FALSE(backend.Open(gateway.Url("tcp://"), kLine));
    ASSERT_TRUE(gateway.Accept());
    gateway.CloseClient();
    gateway.StopListening();
    EXPECT_FALSE(backend.WaitReadable(200));
    EXPECT_TRUE(backend.IsOpen());
    const Bytes request = WorkedBytes("probe address 1");
    EXPECT_FALSE(backend.Queue(request.data(), request.size()));
    const std::optional<PortError> fault = backend.TakeFault();
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->kind, PortErrorKind::Dropped);
    EXPECT_EQ(fault->device, gateway.Url("tcp://"));
    EXPECT_FALSE(fault->requestInDoubt);
    EXPECT_FALSE(backend.IsOpen());
}

// While the gateway is away, an opening within the back-off after a failed one says the same
// without trying; once the back-off has passed, it tries and gets through.
TEST(TcpBackend, OpeningsBackOffWhileTheGatewayIsAway) {
    std::uint16_t port = 0;
    {
        LoopbackServer probe;
        port = probe.Port();
    }
    const std::string name = "tcp://127.0.0.1:" + std::to_string(port);
    TcpBackend backend;
    const std::optional<PortError> refused = backend.Open(name, kLine);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, PortErrorKind::Refused);
    EXPECT_EQ(refused->device, name);

    LoopbackServer gateway(4, port);
    ASSERT_EQ(gateway.Port(), port);
    const std::optional<PortError> again = backend.Open(name, kLine);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->kind, PortErrorKind::Refused);
    EXPECT_FALSE(gateway.Pending(50)) << "no attempt within the back-off";

    std::this_thread::sleep_for(milliseconds(TcpBackend::kFirstBackoffMs + 50));
    EXPECT_FALSE(backend.Open(name, kLine));
    EXPECT_TRUE(gateway.Accept());
}

TEST(TcpBackend, AGatewayThatDoesNotAnswerTimesOut) {
    // Backlog 0 and nobody accepting: the first connection fills the queue, and the SYN of
    // the next is dropped, as by a host that is not there.
    LoopbackServer gateway(0);
    const int filler = gateway.ConnectClient();
    ASSERT_GE(filler, 0);
    TcpBackend backend(200);
    const auto start = steady_clock::now();
    const std::optional<PortError> error = backend.Open(gateway.Url("tcp://"), kLine);
    const auto took = steady_clock::now() - start;
    close(filler);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, PortErrorKind::Unreachable);
    EXPECT_GE(took, milliseconds(190));
    EXPECT_LT(took, milliseconds(1500));
}

// "?pause=MS": a request waits that long after the connection was made, once, and that long
// after the last bytes of the exchange before.
TEST(TcpBackend, PauseAfterConnectingAndBetweenRequests) {
    constexpr auto kPause = milliseconds(300);
    LoopbackServer gateway;
    TcpBackend backend;
    const Bytes request = WorkedBytes("probe address 1");
    const auto start = steady_clock::now();
    ASSERT_FALSE(backend.Open(gateway.Url("rtu+tcp://") + "?pause=300", kLine));
    ASSERT_TRUE(gateway.Accept());
    ASSERT_TRUE(backend.Queue(request.data(), request.size()));
    const auto first = steady_clock::now();
    EXPECT_GE(first - start, kPause - milliseconds(10));
    // Twice the pause would be the opening's and the request's.
    EXPECT_LT(first - start, kPause + kPause * 3 / 4);
    ASSERT_EQ(gateway.Read(request.size()).size(), request.size());
    ASSERT_TRUE(gateway.Write(ReadReply(1, {0x00, 0x01})));
    ASSERT_TRUE(WaitForBytes(backend, 7));
    const auto replied = steady_clock::now();
    (void)backend.TakeAll();
    ASSERT_TRUE(backend.Queue(request.data(), request.size()));
    EXPECT_GE(steady_clock::now() - replied, kPause - milliseconds(10));
}

// One backend for every name: a serial device by its path, a gateway by its address.
TEST(LineBackend, ChoosesByTheName) {
    LoopbackServer gateway;
    LineBackend backend;
    const std::optional<PortError> serial = backend.Open("/dev/metermonitor-no-such-tty", kLine);
    ASSERT_TRUE(serial);
    EXPECT_EQ(serial->kind, PortErrorKind::NoDevice);
    EXPECT_FALSE(backend.Open(gateway.Url("rtu+tcp://"), kLine));
    EXPECT_TRUE(gateway.Accept());
    EXPECT_TRUE(backend.IsOpen());
    const std::optional<PortError> malformed = backend.Open("tcp://127.0.0.1", kLine);
    ASSERT_TRUE(malformed);
    EXPECT_EQ(malformed->kind, PortErrorKind::BadAddress);
    EXPECT_FALSE(backend.IsOpen());
}

}  // namespace
