// SPDX-License-Identifier: GPL-3.0-or-later
// The communications control over a backend, and the exchange steps, on the fake serial
// backend with a virtual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <vector>

#include "core/MeterLink.h"
#include "link/Clock.h"
#include "link/Exchange.h"
#include "link/MSComm.h"
#include "link/ModbusFrames.h"
#include "sim/MeterModel.h"
#include "tests/support/FakeSerialBackend.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/MeterLine.h"
#include "tests/support/WorkedFrames.h"

namespace {

// A read reply of `registers` registers from slave 1, data bytes counting up from `seed`.
Bytes CountingReply(int registers, std::uint8_t seed = 0) {
    Bytes data;
    for (int i = 0; i < 2 * registers; ++i) {
        data.push_back(static_cast<std::uint8_t>(seed + i));
    }
    return ReadReply(1, data);
}

class LinkOnFake : public ::testing::Test {
protected:
    // The start-up order: port, settings, open, take-all reads, empty receive buffer.
    void OpenAtStartUp(int port = 1, const char* settings = "9600,N,8,2") {
        comm.SetCommPort(port);
        ASSERT_TRUE(comm.SetSettings(settings));
        ASSERT_TRUE(comm.SetPortOpen(true));
        comm.SetInputLen(0);
        comm.SetInBufferCount(0);
        ASSERT_FALSE(comm.TakeError());
    }

    // The polling form of an exchange: send, wait 300 ms, collect, search.
    std::int16_t Poll(std::uint16_t reg, std::uint16_t registers) {
        TransactionOptions options;
        options.flush = FlushAt::None;
        options.function = 0x03;
        options.address = 1;
        options.replyLength = ReadReplyLength(registers);
        return link.Transact(BuildReadRequest(tx, 1, reg, registers), options).found;
    }

    VirtualClock clock;
    FakeSerialBackend fake{clock};
    CMSComm comm{fake};
    std::uint8_t rx[kRxBufSize] = {};
    std::uint8_t tx[kTxFrameSize] = {};
    MeterLink link{comm, clock, tx, rx};
};

TEST_F(LinkOnFake, StartUpOpensPortOneWithTheSettingsText) {
    OpenAtStartUp();
    EXPECT_TRUE(comm.GetPortOpen());
    EXPECT_EQ(fake.Device(), "/dev/ttyS0");
    EXPECT_EQ(fake.Settings(), (LineSettings{9600, 'N', 8, 2}));
    EXPECT_EQ(fake.OpenCount(), 1);
    EXPECT_EQ(fake.DiscardCount(), 1);
}

TEST_F(LinkOnFake, PortNumbersStayWhole) {
    OpenAtStartUp(65537);
    EXPECT_EQ(fake.Device(), "/dev/ttyS65536");
    EXPECT_EQ(comm.DeviceName(), "/dev/ttyS65536");
}

TEST_F(LinkOnFake, PortNumberBelowOneIsNoDeviceNamedAsGiven) {
    for (const int port : {0, -2}) {
        comm.SetCommPort(port);
        EXPECT_FALSE(comm.SetPortOpen(true));
        EXPECT_FALSE(comm.GetPortOpen());
        const std::optional<PortError> error = comm.TakeError();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind, PortErrorKind::NoDevice);
        EXPECT_EQ(error->device, std::to_string(port));
        EXPECT_FALSE(comm.TakeError()) << "handed out once";
    }
    EXPECT_EQ(fake.OpenCount(), 0);
}

TEST_F(LinkOnFake, DevicePathTakesPrecedenceOverTheNumber) {
    comm.SetCommPort(3);
    comm.SetCommPortPath("/dev/ttyUSB0");
    EXPECT_EQ(comm.DeviceName(), "/dev/ttyUSB0");
    comm.SetCommPortPath("");
    EXPECT_EQ(comm.DeviceName(), "/dev/ttyS2");
    comm.SetCommPortPath("/dev/ttyUSB0");
    comm.SetCommPort(2);  // a number chosen later replaces the path
    EXPECT_EQ(comm.DeviceName(), "/dev/ttyS1");
}

TEST_F(LinkOnFake, ReopeningTakesNewPortAndSettings) {
    OpenAtStartUp();
    comm.SetPortOpen(false);
    EXPECT_FALSE(fake.IsOpen());
    comm.SetCommPort(2);
    ASSERT_TRUE(comm.SetSettings("19200,E,8,1"));
    EXPECT_EQ(fake.Settings(), (LineSettings{9600, 'N', 8, 2})) << "a closed port is not touched";
    ASSERT_TRUE(comm.SetPortOpen(true));
    EXPECT_EQ(fake.Device(), "/dev/ttyS1");
    EXPECT_EQ(fake.Settings(), (LineSettings{19200, 'E', 8, 1}));
    EXPECT_EQ(fake.OpenCount(), 2);
    EXPECT_FALSE(comm.TakeError());
}

TEST_F(LinkOnFake, SettingsOnTheOpenPortApplyAtOnce) {
    OpenAtStartUp(3, "1200,O,8,1");
    ASSERT_TRUE(comm.SetSettings("9600,N,8,2"));
    EXPECT_EQ(fake.Settings(), (LineSettings{9600, 'N', 8, 2}));
    EXPECT_EQ(fake.OpenCount(), 1);
    EXPECT_EQ(fake.Device(), "/dev/ttyS2");
}

TEST_F(LinkOnFake, MalformedSettingsAreRefusedAndTheOldOnesKept) {
    EXPECT_FALSE(comm.SetSettings("9600,X,8,2"));
    const std::optional<PortError> error = comm.TakeError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, PortErrorKind::Unsupported);
    EXPECT_EQ(error->detail, "9600,X,8,2");
    comm.SetCommPort(1);
    ASSERT_TRUE(comm.SetPortOpen(true));
    EXPECT_EQ(fake.Settings(), (LineSettings{9600, 'N', 8, 2}));
}

TEST_F(LinkOnFake, InputTakesEverythingWaitingOnce) {
    OpenAtStartUp();
    EXPECT_TRUE(comm.GetInput().empty()) << "nothing arrived";
    EXPECT_EQ(comm.GetInBufferCount(), 0);
    fake.Inject({1, 2, 3});
    EXPECT_EQ(comm.GetInBufferCount(), 3);
    EXPECT_EQ(comm.GetInput(), (Bytes{1, 2, 3}));
    EXPECT_EQ(comm.GetInBufferCount(), 0);
    fake.Inject({4});
    EXPECT_EQ(comm.GetInput(), (Bytes{4})) << "only what came after the first read";
    fake.Inject({5, 6});
    comm.SetInBufferCount(0);
    EXPECT_EQ(comm.GetInBufferCount(), 0);
    EXPECT_TRUE(comm.GetInput().empty());
}

TEST_F(LinkOnFake, InputLenLimitsEachReadAndKeepsTheRest) {
    OpenAtStartUp();
    comm.SetInputLen(2);
    fake.Inject({1, 2, 3, 4, 5});
    EXPECT_EQ(comm.GetInput(), (Bytes{1, 2}));
    EXPECT_EQ(comm.GetInBufferCount(), 3);
    EXPECT_EQ(comm.GetInput(), (Bytes{3, 4}));
    comm.SetInputLen(0);
    fake.Inject({6});
    EXPECT_EQ(comm.GetInput(), (Bytes{5, 6}));
}

TEST_F(LinkOnFake, ClosedPortIsSilentForReadsWritesAndEmptying) {
    fake.Inject({9});
    comm.SetOutput({1, 2});
    EXPECT_TRUE(comm.GetInput().empty());
    EXPECT_EQ(comm.GetInBufferCount(), 0);
    comm.SetInBufferCount(0);
    EXPECT_FALSE(comm.TakeError()) << "a closed port raises nothing on every tick";
    EXPECT_TRUE(fake.Sent().empty());
}

TEST_F(LinkOnFake, OpenFailureIsRecordedWithTheDevice) {
    fake.FailNextOpen(PortErrorKind::Busy);
    comm.SetCommPort(4);
    EXPECT_FALSE(comm.SetPortOpen(true));
    const std::optional<PortError> error = comm.TakeError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, PortErrorKind::Busy);
    EXPECT_EQ(error->device, "/dev/ttyS3");
    EXPECT_TRUE(comm.SetPortOpen(true)) << "only the next opening fails";
}

TEST_F(LinkOnFake, UnplugSurfacesGoneOnceAndClosesThePort) {
    OpenAtStartUp();
    fake.Unplug();
    EXPECT_TRUE(comm.GetPortOpen()) << "nobody has noticed yet";
    SendFrameBytes(comm, tx, BuildReadRequest(tx, 1, 0x0300, 19));
    EXPECT_TRUE(fake.Sent().empty());
    EXPECT_FALSE(comm.GetPortOpen());
    const std::optional<PortError> error = comm.TakeError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, PortErrorKind::Gone);
    EXPECT_EQ(error->device, "/dev/ttyS0");
    EXPECT_FALSE(comm.TakeError());
    // Until it is plugged back in, there is no device to open.
    EXPECT_FALSE(comm.SetPortOpen(true));
    EXPECT_EQ(comm.TakeError()->kind, PortErrorKind::NoDevice);
    fake.Replug();
    ASSERT_TRUE(comm.SetPortOpen(true));
    SendFrameBytes(comm, tx, BuildReadRequest(tx, 1, 0x0300, 19));
    EXPECT_EQ(fake.Sent().size(), 1U);
}

TEST_F(LinkOnFake, SendFrameOnAClosedPortOnlyTraces) {
    const std::int16_t length = BuildReadRequest(tx, 1, 0x0000, 10);
    EXPECT_EQ(SendFrameBytes(comm, tx, length), "01\r 03\r 00\r 00\r 00\r 0A\r C5\r CD\r ");
    EXPECT_TRUE(fake.Sent().empty());
    EXPECT_FALSE(comm.TakeError()) << "the send step tests the port first";
}

TEST_F(LinkOnFake, UsualExchangeFindsTheReplyAtZero) {
    OpenAtStartUp();
    fake.Inject({0xAA, 0xBB});  // stray bytes the flush removes
    const Bytes reply = WorkedBytes("baud 9600");
    fake.ScriptReply(reply, 40);
    FlushInput(comm);
    const std::int16_t length = BuildWriteSingle(tx, 1, 0x0008, 3);
    SendFrameBytes(comm, tx, length);
    ASSERT_EQ(fake.Sent().size(), 1U);
    EXPECT_EQ(fake.Sent()[0], Bytes(tx, tx + length));
    const std::uint32_t before = clock.GetTickCount();
    BusyWait(clock, 300);
    EXPECT_EQ(clock.GetTickCount() - before, 300U);
    const std::int16_t count = CollectReply(comm, rx);
    ASSERT_EQ(count, 8);
    EXPECT_EQ(Bytes(rx, rx + count), reply);
    EXPECT_EQ(FindResponse(rx, count, 0x06, 1, kWriteReplyLength), 0);
}

TEST_F(LinkOnFake, LateReplyComesWithTheNextCollectionAndIsSkipped) {
    OpenAtStartUp();
    const Bytes system = CountingReply(19, 0x10);
    const Bytes measurements = CountingReply(41, 0x40);
    fake.ScriptReply(system, 350);  // after the 300 ms wait
    fake.ScriptReply(measurements, 60);
    EXPECT_EQ(Poll(0x0300, 19), -1);
    EXPECT_EQ(Poll(0x0000, 41), 43) << "found behind the late 43-byte reply";
    EXPECT_EQ(Bytes(rx, rx + 43), system);
}

TEST_F(LinkOnFake, SilenceFindsNothingAfterTheFullWait) {
    OpenAtStartUp();
    fake.ScriptReply({});
    const std::uint32_t before = clock.GetTickCount();
    EXPECT_EQ(Poll(0x0300, 1), -1);
    EXPECT_EQ(clock.GetTickCount() - before, 300U);
}

TEST_F(LinkOnFake, CollectionIsBoundedByTheBuffer) {
    OpenAtStartUp();
    Bytes flood(1500);
    std::iota(flood.begin(), flood.end(), std::uint8_t{0});
    fake.Inject(flood);
    ASSERT_EQ(CollectReply(comm, rx), kRxBufSize);
    EXPECT_TRUE(std::equal(rx, rx + kRxBufSize, flood.begin())) << "the first 1200 are kept";
    EXPECT_EQ(comm.GetInBufferCount(), 0);
    // A short collection overwrites only its own bytes.
    fake.Inject({0xF1, 0xF2});
    ASSERT_EQ(CollectReply(comm, rx), 2);
    EXPECT_EQ(rx[0], 0xF1);
    EXPECT_EQ(rx[1], 0xF2);
    EXPECT_EQ(rx[2], flood[2]);
}

// A line whose byte count lags behind what a read then returns, as when bytes arrive
// between the two calls.
class LaggingCountBackend final : public SerialBackend {
public:
    std::optional<PortError> Open(const std::string&, const LineSettings&) override {
        return std::nullopt;
    }
    std::optional<PortError> Apply(const LineSettings&) override { return std::nullopt; }
    void Close() override {}
    bool IsOpen() const override { return true; }
    std::size_t BytesWaiting() override { return 3; }
    std::vector<std::uint8_t> TakeAll() override {
        return {0x01, 0x03, 0x02, 0x00, 0x01, 0x79, 0x84};
    }
    void DiscardInput() override {}
    bool WaitReadable(std::uint32_t) override { return true; }
    bool Queue(const std::uint8_t*, std::size_t) override { return true; }
    std::optional<PortError> TakeFault() override { return std::nullopt; }
};

TEST(CollectReply, KeepsBytesThatArrivedAfterTheCount) {
    LaggingCountBackend line;
    CMSComm comm(line);
    std::uint8_t rx[kRxBufSize] = {};
    const std::int16_t count = CollectReply(comm, rx);
    ASSERT_EQ(count, 7);
    EXPECT_EQ(FindResponse(rx, count, 0x03, 1, 7), 0);
}

// A clock whose sleeps end early, as a signal or a coarse timer can make them.
class EarlyWakingClock final : public Clock {
public:
    std::uint32_t GetTickCount() override { return now; }
    void Sleep(std::uint32_t ms) override {
        ++sleeps;
        now += std::min<std::uint32_t>(ms, 7);
    }
    std::uint32_t now = 0;
    int sleeps = 0;
};

TEST(BusyWait, AtLeastTheTimeAcrossTheTickWrap) {
    const std::uint32_t starts[] = {0, 1000, 0xFFFFFF00U, 0xFFFFFFFFU};
    const std::uint32_t waits[] = {0, 1, 200, 300};
    for (const std::uint32_t start : starts) {
        for (const std::uint32_t ms : waits) {
            VirtualClock exact;
            exact.Set(start);
            BusyWait(exact, ms);
            EXPECT_EQ(exact.GetTickCount() - start, ms) << start << " + " << ms;

            EarlyWakingClock early;
            early.now = start;
            BusyWait(early, ms);
            EXPECT_GE(early.now - start, ms) << start << " + " << ms;
            EXPECT_LT(early.now - start, ms + 7);
        }
    }
}

TEST(BusyWait, RealClockSleepsAtLeastTheTime) {
    SteadyClock clock;
    const auto before = std::chrono::steady_clock::now();
    BusyWait(clock, 30);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(29));
}

// --- the fake answering with a meter model ---

class FakeWithMeter : public LinkOnFake {
protected:
    static std::string SettingsTextFor(int baud) { return std::to_string(baud) + ",N,8,2"; }
    void UseMeter(int baud, int parity) {
        meter.SetIdentity({1, baud, parity});
        ::UseMeter(fake, &meter);
    }
    MeterModel meter;
};

TEST_F(FakeWithMeter, ReplyIsPacedAtTheMetersRate) {
    UseMeter(9600, 0);
    OpenAtStartUp();
    SendFrameBytes(comm, tx, BuildReadRequest(tx, 1, 0x0300, 19));
    // 8 request characters take 10 ms at 9600 baud, then 5 ms turnaround, then 43 reply
    // characters of 11 bits take 50 ms: the last byte is there at 65 ms.
    clock.Advance(15);
    EXPECT_EQ(comm.GetInBufferCount(), 0);
    clock.Advance(2);
    EXPECT_EQ(comm.GetInBufferCount(), 1);
    clock.Advance(47);
    EXPECT_EQ(comm.GetInBufferCount(), 42);
    clock.Advance(1);
    EXPECT_EQ(comm.GetInBufferCount(), 43);
    const std::int16_t count = CollectReply(comm, rx);
    EXPECT_EQ(FindResponse(rx, count, 0x03, 1, 43), 0);
}

// The measurement reply needs more than the 300 ms wait below 4800 baud; its two halves
// then land in different collections and neither is a valid reply.
TEST_F(FakeWithMeter, MeasurementReplyWithinTheWaitFromFourThousandEightHundredBaud) {
    const struct {
        int baud;
        bool found;
    } rows[] = {{1200, false}, {2400, false}, {4800, true}, {9600, true}, {19200, true}};
    for (const auto& row : rows) {
        UseMeter(row.baud, 0);
        comm.SetPortOpen(false);
        OpenAtStartUp(1, SettingsTextFor(row.baud).c_str());
        EXPECT_EQ(Poll(0x0000, 41) >= 0, row.found) << row.baud;
        if (!row.found) {
            clock.Advance(1000);
            const std::int16_t rest = CollectReply(comm, rx);
            EXPECT_GT(rest, 0) << row.baud;
            EXPECT_EQ(FindResponse(rx, rest, 0x03, 1, 87), -1) << row.baud;
        }
    }
}

TEST_F(FakeWithMeter, MeterIgnoresAHostWithOtherFraming) {
    const struct {
        const char* host;
        int meterBaud;
        int meterParity;
        bool heard;
    } rows[] = {
        {"9600,N,8,2", 9600, 0, true},   {"9600,E,8,1", 9600, 0, false},
        {"9600,O,8,1", 9600, 2, false},  {"19200,N,8,2", 9600, 0, false},
        {"19200,O,8,1", 19200, 1, true}, {"4800,E,8,1", 4800, 2, true},
        {"9600,N,8,1", 9600, 0, false},
    };
    for (const auto& row : rows) {
        UseMeter(row.meterBaud, row.meterParity);
        comm.SetPortOpen(false);
        OpenAtStartUp(1, row.host);
        EXPECT_EQ(Poll(0x0300, 1) >= 0, row.heard) << row.host;
    }
}

TEST_F(FakeWithMeter, ConfirmationGoesOutAtTheOldRate) {
    UseMeter(9600, 0);
    OpenAtStartUp();
    const std::int16_t length = BuildWriteSingle(tx, 1, 0x0008, 4);  // baud code 4: 19200
    SendFrameBytes(comm, tx, length);
    BusyWait(clock, 300);
    std::int16_t count = CollectReply(comm, rx);
    ASSERT_EQ(FindResponse(rx, count, 0x06, 1, 8), 0);
    EXPECT_EQ(Bytes(rx, rx + 8), Bytes(tx, tx + 8));
    EXPECT_EQ(Poll(0x0300, 1), -1) << "the meter now listens at 19200";
    ASSERT_TRUE(comm.SetSettings("19200,N,8,2"));
    EXPECT_EQ(Poll(0x0300, 1), 0);
}

TEST_F(FakeWithMeter, ScriptedRepliesComeFirst) {
    UseMeter(9600, 0);
    OpenAtStartUp();
    fake.ScriptReply({});  // one silent frame, then the meter again
    EXPECT_EQ(Poll(0x0300, 19), -1);
    EXPECT_EQ(Poll(0x0300, 19), 0);
    EXPECT_EQ(fake.Sent().size(), 2U);
}

}  // namespace
