// SPDX-License-Identifier: GPL-3.0-or-later
// The gateway backends on real TCP connections to a server the test plays, on 127.0.0.1:
// bytes both ways, Modbus TCP through the core's framed exchange, a connection dropped and
// taken up again, the back-off, the connect timeout, the pause option.

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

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

// A gateway that closes the connection: one fault, the port closed; the next opening
// connects again at once.
TEST(TcpBackend, ADroppedConnectionIsAFaultAndReconnects) {
    LoopbackServer gateway;
    TcpBackend backend;
    ASSERT_FALSE(backend.Open(gateway.Url("rtu+tcp://"), kLine));
    ASSERT_TRUE(gateway.Accept());
    gateway.CloseClient();
    EXPECT_FALSE(backend.WaitReadable(2000));
    const std::optional<PortError> fault = backend.TakeFault();
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->kind, PortErrorKind::Dropped);
    EXPECT_EQ(fault->device, gateway.Url("rtu+tcp://"));
    EXPECT_FALSE(backend.IsOpen());
    EXPECT_FALSE(backend.TakeFault()) << "handed out once";
    const Bytes request = WorkedBytes("probe address 1");
    EXPECT_FALSE(backend.Queue(request.data(), request.size()));

    EXPECT_FALSE(backend.Open(gateway.Url("rtu+tcp://"), kLine));
    ASSERT_TRUE(gateway.Accept());
    ASSERT_TRUE(backend.Queue(request.data(), request.size()));
    EXPECT_EQ(gateway.Read(request.size()).size(), request.size());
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

// "?pause=MS": the opening waits that long once connected, and a request that long after the
// last bytes of the one before.
TEST(TcpBackend, PauseAfterConnectingAndBetweenRequests) {
    LoopbackServer gateway;
    TcpBackend backend;
    const Bytes request = WorkedBytes("probe address 1");
    const auto start = steady_clock::now();
    ASSERT_FALSE(backend.Open(gateway.Url("rtu+tcp://") + "?pause=150", kLine));
    EXPECT_GE(steady_clock::now() - start, milliseconds(140));
    ASSERT_TRUE(gateway.Accept());
    ASSERT_TRUE(backend.Queue(request.data(), request.size()));
    ASSERT_EQ(gateway.Read(request.size()).size(), request.size());
    ASSERT_TRUE(gateway.Write(ReadReply(1, {0x00, 0x01})));
    ASSERT_TRUE(WaitForBytes(backend, 7));
    const auto replied = steady_clock::now();
    (void)backend.TakeAll();
    ASSERT_TRUE(backend.Queue(request.data(), request.size()));
    const auto second = steady_clock::now();
    EXPECT_GE(second - replied, milliseconds(140));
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
