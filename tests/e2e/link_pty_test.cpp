// SPDX-License-Identifier: GPL-3.0-or-later
// The termios backend and the communications control on a real pseudo-terminal, whose
// master side the test holds in place of the meter.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "link/MSComm.h"
#include "link/PortError.h"
#include "link/PosixSerialPort.h"
#include "link/SettingsText.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/WorkedFrames.h"

namespace {

// Tests the serial port class, and the communications control on top of it, against a
// pseudo-terminal whose master end plays the meter. The fixture creates the pair and keeps the
// master; the code under test opens the slave by path. Bytes written to the master arrive as input
// and queued output is read back there, while the framing is checked through the master's termios.
// Arrival is not immediate, so tests poll with WaitFor until a condition holds or the time is up.
// Closing the master stands for an unplugged device.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 2000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A text that does not parse makes value() throw, so a typing error in a test cannot pass as some
// other setting.
LineSettings Line(const char* text) {
    return ParseSettingsText(text).value();
}

class Pty : public ::testing::Test {
protected:
    void SetUp() override {
        int slave = -1;
        char name[256] = {};
        // openpty also opens the slave; only its path, written to name, is kept.
        ASSERT_EQ(::openpty(&m_master, &slave, name, nullptr, nullptr), 0);
        // The program opens the slave by its path, as it would a serial adapter.
        ::close(slave);
        m_slavePath = name;
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    void TearDown() override { CloseMaster(); }

    // May be called more than once: a test closes the master early and TearDown calls this again.
    // Resetting the descriptor to -1 prevents a second close, which could hit an unrelated file
    // that had since been given the same number.
    void CloseMaster() {
        if (m_master >= 0) {
            ::close(m_master);
            m_master = -1;
        }
    }

    void MeterSends(const Bytes& bytes) {
        // The master is non-blocking, so a block that does not fit is written only in part. The
        // length check turns that into a failure.
        ASSERT_EQ(::write(m_master, bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }

    // What the meter side has received within the timeout, expecting `count` bytes.
    Bytes MeterHears(std::size_t count) {
        Bytes heard;
        WaitFor([&] {
            std::uint8_t chunk[256];
            // With nothing to read, the non-blocking master returns -1 at once and WaitFor tries
            // again a millisecond later.
            const ssize_t n = ::read(m_master, chunk, sizeof chunk);
            if (n > 0) {
                heard.insert(heard.end(), chunk, chunk + n);
            }
            return heard.size() >= count;
        });
        // After a timeout this is whatever did arrive, possibly nothing. Callers compare the
        // content, so a short result fails there.
        return heard;
    }

    // The framing the host chose, as the meter side sees it.
    struct Framing {
        speed_t speed;
        bool twoStopBits;
        bool odd;
        bool operator==(const Framing&) const = default;
    };
    Framing MasterFraming() {
        // On Linux a termios query on the master reports the slave's settings. Linux also clears
        // PARENB on a pseudo-terminal, so odd parity is recognised by PARODD, and even parity
        // differs from none here only by its single stop bit.
        termios tio{};
        EXPECT_EQ(::tcgetattr(m_master, &tio), 0);
        return {::cfgetospeed(&tio), (tio.c_cflag & CSTOPB) != 0, (tio.c_cflag & PARODD) != 0};
    }

    int m_master = -1;
    std::string m_slavePath;
};

TEST_F(Pty, TakeAllDiscardAndBytesWaiting) {
    PosixSerialPort port;
    // Open returns the error if there was one, so a false result means success.
    ASSERT_FALSE(port.Open(m_slavePath, Line("9600,N,8,2")));
    ASSERT_TRUE(port.IsOpen());
    EXPECT_EQ(port.BytesWaiting(), 0U);
    EXPECT_TRUE(port.TakeAll().empty());

    const Bytes reply = WorkedBytes("multiplier reply 1");
    MeterSends(reply);
    // A reply with one register has 7 bytes: address, function, byte count, two of data and two of
    // CRC.
    ASSERT_TRUE(WaitFor([&] { return port.BytesWaiting() == 7; }));
    EXPECT_EQ(port.TakeAll(), reply);
    EXPECT_EQ(port.BytesWaiting(), 0U);
    EXPECT_TRUE(port.TakeAll().empty()) << "a second read yields only newer bytes";

    MeterSends({0xAA, 0xBB, 0xCC});
    ASSERT_TRUE(WaitFor([&] { return port.BytesWaiting() == 3; }));
    port.DiscardInput();
    EXPECT_EQ(port.BytesWaiting(), 0U);
    EXPECT_TRUE(port.TakeAll().empty());

    const Bytes request = WorkedBytes("poll system block");
    ASSERT_TRUE(port.Queue(request.data(), request.size()));
    EXPECT_EQ(MeterHears(request.size()), request);
    // A fault is kept until somebody takes it, so this covers all the calls above.
    EXPECT_FALSE(port.TakeFault());
}

TEST_F(Pty, LargeInputIsTakenWhole) {
    PosixSerialPort port;
    ASSERT_FALSE(port.Open(m_slavePath, Line("19200,E,8,1")));
    // Fits in the 4096 bytes a Linux terminal can hold as input, so the whole block can be waiting
    // at once.
    Bytes flood(3000);
    for (std::size_t i = 0; i < flood.size(); ++i) {
        // The values wrap at 256, so index 37 gives 259 - 256 = 3. Every byte value occurs,
        // control characters included, so a line that was not in raw mode would change or swallow
        // some of them.
        flood[i] = static_cast<std::uint8_t>(i * 7);
    }
    MeterSends(flood);
    ASSERT_TRUE(WaitFor([&] { return port.BytesWaiting() == flood.size(); }));
    EXPECT_EQ(port.TakeAll(), flood);
}

TEST_F(Pty, EachFramingIsVisibleOnTheMaster) {
    const struct {
        const char* text;
        Framing framing;
    } rows[] = {
        {"9600,N,8,2", {B9600, true, false}}, {"19200,E,8,1", {B19200, false, false}},
        {"1200,O,8,1", {B1200, false, true}}, {"2400,N,8,2", {B2400, true, false}},
        {"4800,O,8,1", {B4800, false, true}}, {"9600,E,8,1", {B9600, false, false}},
    };
    // One port object is opened and closed for each row, so reopening after Close is tested as
    // well.
    PosixSerialPort port;
    for (const auto& row : rows) {
        ASSERT_FALSE(port.Open(m_slavePath, Line(row.text))) << row.text;
        EXPECT_EQ(MasterFraming(), row.framing) << row.text;
        port.Close();
    }
    // And on the open port, one after the other, including a repeat of the same framing.
    ASSERT_FALSE(port.Open(m_slavePath, Line("9600,N,8,2")));
    for (const auto& row : rows) {
        ASSERT_FALSE(port.Apply(Line(row.text))) << row.text;
        EXPECT_EQ(MasterFraming(), row.framing) << row.text;
        ASSERT_FALSE(port.Apply(Line(row.text))) << row.text << " again";
    }
}

TEST_F(Pty, UnknownBaudIsUnsupported) {
    PosixSerialPort port;
    // The text is well formed and parses, but the port does not support this rate. It has to
    // refuse rather than open at another speed.
    const std::optional<PortError> error = port.Open(m_slavePath, Line("12345,N,8,2"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, PortErrorKind::Unsupported);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(error->detail, "12345,N,8,2");
}

TEST_F(Pty, SecondOpenerIsToldThePortIsBusy) {
    PosixSerialPort first;
    PosixSerialPort second;
    ASSERT_FALSE(first.Open(m_slavePath, Line("9600,N,8,2")));
    // The pseudo-terminal itself allows several openers, so the refusal depends on the first port
    // having claimed the device.
    const std::optional<PortError> error = second.Open(m_slavePath, Line("9600,N,8,2"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, PortErrorKind::Busy);
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(error->device, m_slavePath);
    first.Close();
    EXPECT_FALSE(second.Open(m_slavePath, Line("9600,N,8,2"))) << "free again once closed";
}

TEST_F(Pty, MissingDeviceAndNonSerialFile) {
    PosixSerialPort port;
    const std::string missing = m_slavePath + "-missing";
    std::optional<PortError> error = port.Open(missing, Line("9600,N,8,2"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, PortErrorKind::NoDevice);
    EXPECT_EQ(error->device, missing);

    // This path exists and can be opened but is no terminal, which has to be told apart from a
    // missing device.
    error = port.Open("/dev/null", Line("9600,N,8,2"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, PortErrorKind::NotSerial);
    EXPECT_FALSE(port.IsOpen());
}

// Opens the slave as an ordinary user would; as root the attempt runs in a child process
// that has dropped to "nobody", since root may open any device.
int OpenKindAsUser(const std::string& path) {
    // The result must fit in an exit status, so the error kind travels as a number. 100 means the
    // port opened, 101 that the child could not drop its rights, and 102 that it did not exit
    // normally.
    auto attempt = [&] {
        PosixSerialPort port;
        const std::optional<PortError> error = port.Open(path, Line("9600,N,8,2"));
        return error ? static_cast<int>(error->kind) : 100;
    };
    if (::geteuid() != 0) {
        return attempt();
    }
    const pid_t child = ::fork();
    // The child leaves through _exit, so it neither returns into the test runner nor flushes
    // output buffers copied from the parent.
    if (child == 0) {
        // The user id goes last: once root is given up, the process may no longer change its
        // groups.
        const bool dropped =
            ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::_exit(dropped ? attempt() : 101);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 102;
}

TEST_F(Pty, DeviceOfAnotherUserIsAPermissionError) {
    // With no permission bits even the owner is refused, so the test works for an ordinary user as
    // well as for root's child process.
    ASSERT_EQ(::chmod(m_slavePath.c_str(), 0), 0);
    EXPECT_EQ(OpenKindAsUser(m_slavePath), static_cast<int>(PortErrorKind::Permission));
}

TEST_F(Pty, MasterClosedMeansDeviceGoneOnce) {
    const struct {
        const char* what;
        // Each row is a different first call after the loss, since any of them may be the one that
        // notices it.
        std::function<void(PosixSerialPort&)> touch;
    } rows[] = {
        {"bytes waiting", [](PosixSerialPort& p) { (void)p.BytesWaiting(); }},
        {"take all", [](PosixSerialPort& p) { (void)p.TakeAll(); }},
        {"discard", [](PosixSerialPort& p) { p.DiscardInput(); }},
        {"queue",
         [](PosixSerialPort& p) {
             const std::uint8_t byte = 0x55;
             EXPECT_FALSE(p.Queue(&byte, 1));
         }},
    };
    for (const auto& row : rows) {
        // The previous row closed its master, so every row needs a new pseudo-terminal. The
        // fixture's own steps are run again by hand.
        TearDown();
        SetUp();
        PosixSerialPort port;
        ASSERT_FALSE(port.Open(m_slavePath, Line("9600,N,8,2")));
        // Closing the master hangs up the slave, which the open port finds out on its next
        // operation.
        CloseMaster();
        row.touch(port);
        EXPECT_FALSE(port.IsOpen()) << row.what;
        const std::optional<PortError> fault = port.TakeFault();
        ASSERT_TRUE(fault) << row.what;
        EXPECT_EQ(fault->kind, PortErrorKind::Gone) << row.what;
        EXPECT_EQ(fault->device, m_slavePath);
        EXPECT_FALSE(port.TakeFault()) << row.what << ": handed out once";
        // Once the fault is taken, the closed port answers as an empty one, and further calls must
        // not raise a second fault.
        EXPECT_EQ(port.BytesWaiting(), 0U);
        EXPECT_TRUE(port.TakeAll().empty());
        EXPECT_FALSE(port.TakeFault());
    }
}

// The meter side stops reading: the output queue fills up, and queuing gives up in bounded
// time instead of blocking the program.
TEST_F(Pty, FullOutputQueueTimesOut) {
    PosixSerialPort port;
    ASSERT_FALSE(port.Open(m_slavePath, Line("9600,N,8,2")));
    // 1 MiB is far more than a pseudo-terminal buffers, and nobody reads the master, so the write
    // has to stall.
    const Bytes block(1 << 20, 0x5A);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(port.Queue(block.data(), block.size()));
    const auto took = std::chrono::steady_clock::now() - before;
    // The lower limit shows that the call did wait for space, with 50 ms allowed for timing
    // differences. The upper one leaves room for a busy machine while still proving that the wait
    // ends.
    EXPECT_GE(took, std::chrono::milliseconds(PosixSerialPort::kQueueTimeoutMs - 50));
    EXPECT_LT(took, std::chrono::milliseconds(PosixSerialPort::kQueueTimeoutMs * 3));
    const std::optional<PortError> fault = port.TakeFault();
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->kind, PortErrorKind::SendTimeout);
    EXPECT_TRUE(port.IsOpen()) << "a stalled line is not a vanished one";
}

class CommOnPty : public Pty {
protected:
    // Path and settings are set before the port opens. As in MSComm, an input length of 0 makes a
    // read take everything waiting, and setting the buffer count to 0 drops old input. The last
    // check makes sure that a test starts with no error pending.
    void OpenAtStartUp(const char* settings = "9600,N,8,2") {
        comm.SetCommPort(1);
        comm.SetCommPortPath(m_slavePath);
        ASSERT_TRUE(comm.SetSettings(settings));
        ASSERT_TRUE(comm.SetPortOpen(true));
        comm.SetInputLen(0);
        comm.SetInBufferCount(0);
        ASSERT_FALSE(comm.TakeError());
    }
    // The control keeps working through this port, so the port is declared first and destroyed
    // last.
    PosixSerialPort port;
    CMSComm comm{port};
};

TEST_F(CommOnPty, AccessorsOnALiveLine) {
    OpenAtStartUp();
    EXPECT_TRUE(comm.GetPortOpen());
    EXPECT_EQ(comm.GetInBufferCount(), 0);
    EXPECT_TRUE(comm.GetInput().empty());

    MeterSends({1, 2, 3, 4});
    ASSERT_TRUE(WaitFor([&] { return comm.GetInBufferCount() == 4; }));
    EXPECT_EQ(comm.GetInput(), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(comm.GetInBufferCount(), 0);

    MeterSends({9, 9});
    ASSERT_TRUE(WaitFor([&] { return comm.GetInBufferCount() == 2; }));
    // Assigning zero to the count discards the two bytes that were waiting.
    comm.SetInBufferCount(0);
    EXPECT_EQ(comm.GetInBufferCount(), 0);

    const Bytes write = WorkedBytes("baud 9600");
    comm.SetOutput(write);
    // A write of one register takes 8 bytes: address, function, two each for register and value,
    // and two of CRC.
    EXPECT_EQ(MeterHears(8), write);
    EXPECT_FALSE(comm.TakeError());
}

TEST_F(CommOnPty, ReopenAndSettingsOnTheOpenPortReachTheLine) {
    OpenAtStartUp("9600,N,8,2");
    EXPECT_EQ(MasterFraming(), (Framing{B9600, true, false}));
    // The reopening order of the communication settings command.
    ASSERT_TRUE(comm.SetPortOpen(false));
    EXPECT_FALSE(comm.GetPortOpen());
    comm.SetCommPort(1);
    comm.SetCommPortPath(m_slavePath);
    // The port is closed at this point, so the new settings reach the line only with the next
    // open; the framing is checked after that.
    ASSERT_TRUE(comm.SetSettings("19200,O,8,1"));
    ASSERT_TRUE(comm.SetPortOpen(true));
    EXPECT_EQ(MasterFraming(), (Framing{B19200, false, true}));
    // The factory initialisation switches the open port.
    ASSERT_TRUE(comm.SetSettings("9600,N,8,2"));
    // Settings given to an open port must take effect at once and without closing it.
    EXPECT_TRUE(comm.GetPortOpen());
    EXPECT_EQ(MasterFraming(), (Framing{B9600, true, false}));
    EXPECT_FALSE(comm.TakeError());
}

TEST_F(CommOnPty, ErrorTextsForAMissingAndAHeldPort) {
    comm.SetCommPortPath(m_slavePath + "-missing");
    EXPECT_FALSE(comm.SetPortOpen(true));
    // The call itself reports only failure; the reason is collected separately.
    std::optional<PortError> error = comm.TakeError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, PortErrorKind::NoDevice);

    PosixSerialPort otherProgram;
    // Stands in for another program by holding the device with a port of its own, outside the
    // control under test.
    ASSERT_FALSE(otherProgram.Open(m_slavePath, Line("9600,N,8,2")));
    comm.SetCommPortPath(m_slavePath);
    EXPECT_FALSE(comm.SetPortOpen(true));
    error = comm.TakeError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, PortErrorKind::Busy);
    EXPECT_EQ(error->device, m_slavePath);
    // Taking the error also clears it, so one failed open is reported once.
    EXPECT_FALSE(comm.TakeError());
}

TEST_F(CommOnPty, DeviceGoneIsReportedOnceAndThePortIsClosed) {
    OpenAtStartUp();
    CloseMaster();
    // This read is the first call to meet the lost device. It returns no bytes, and the loss shows
    // in the closed port and the pending error.
    EXPECT_TRUE(comm.GetInput().empty());
    EXPECT_FALSE(comm.GetPortOpen());
    const std::optional<PortError> error = comm.TakeError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, PortErrorKind::Gone);
    EXPECT_FALSE(comm.TakeError());
}

}  // namespace
