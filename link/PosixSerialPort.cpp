// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/PosixSerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

#include "link/CFormat.h"
#include "link/PortAccess.h"
#include "link/PortHolders.h"

namespace {

std::optional<speed_t> SpeedOf(int baud) {
    switch (baud) {
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        default:
            return std::nullopt;
    }
}

std::string TextOf(const LineSettings& settings) {
    return CFormat("%d,%c,%d,%d", settings.baud, settings.parity, settings.dataBits,
                   settings.stopBits);
}

PortError Unsupported(const std::string& device, const LineSettings& settings, int sysErrno) {
    return {PortErrorKind::Unsupported, device, sysErrno, TextOf(settings)};
}

// A busy port is named with the processes holding it, when they can be found.
PortError Refused(PortError error) {
    if (error.kind == PortErrorKind::Busy) {
        error.holders = FindPortHolders(error.device);
    }
    return error;
}

bool ValidShape(const LineSettings& settings) {
    return (settings.dataBits == 7 || settings.dataBits == 8) &&
           (settings.stopBits == 1 || settings.stopBits == 2) &&
           (settings.parity == 'N' || settings.parity == 'O' || settings.parity == 'E');
}

}  // namespace

PosixSerialPort::~PosixSerialPort() {
    Close();
}

std::optional<PortError> PosixSerialPort::Open(const std::string& device,
                                               const LineSettings& settings) {
    Close();
    m_fault.reset();
    if (!SpeedOf(settings.baud) || !ValidShape(settings)) {
        return Unsupported(device, settings, EINVAL);
    }
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        PortError error{ClassifyErrno(err, false), device, err, {}};
        if (error.kind == PortErrorKind::Permission) {
            error.access = ExaminePortAccess(device);
        }
        return Refused(std::move(error));
    }
    if (!::isatty(fd)) {
        ::close(fd);
        return PortError{PortErrorKind::NotSerial, device, ENOTTY, {}};
    }
    // Another program's TIOCEXCL refuses our open with EBUSY, unless we run as root: then it is
    // seen here and the port is left alone, its lock untouched.
    int locked = 0;
    if (::ioctl(fd, TIOCGEXCL, &locked) == 0 && locked != 0) {
        ::close(fd);
        return Refused({PortErrorKind::Busy, device, EBUSY, {}});
    }
    // The lock stops a second copy of this program, also one run as root.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return Refused({err == EWOULDBLOCK ? PortErrorKind::Busy : ClassifyErrno(err, false),
                        device,
                        err,
                        {}});
    }
    // A program that takes no lock (a Modbus poller) would share the line and cut our replies
    // short: a port another process holds open is refused too.
    if (std::vector<PortHolder> holders = FindPortHolders(device); !holders.empty()) {
        ::close(fd);
        PortError error{PortErrorKind::Busy, device, EBUSY, {}};
        error.holders = std::move(holders);
        return error;
    }
    m_ownsExclusive = ::ioctl(fd, TIOCEXCL) == 0;
    m_fd = fd;
    m_device = device;
    if (std::optional<PortError> error = Configure(settings)) {
        Close();
        return error;
    }
    // Whatever arrived before the port was ours belongs to nobody.
    ::tcflush(m_fd, TCIOFLUSH);
    return std::nullopt;
}

std::optional<PortError> PosixSerialPort::Apply(const LineSettings& settings) {
    if (m_fd < 0) {
        return PortError{PortErrorKind::NotOpen, m_device, 0, {}};
    }
    std::optional<PortError> error = Configure(settings);
    if (error && error->kind == PortErrorKind::Gone) {
        Close();
    }
    return error;
}

std::optional<PortError> PosixSerialPort::Configure(const LineSettings& settings) {
    const std::optional<speed_t> speed = SpeedOf(settings.baud);
    if (!speed || !ValidShape(settings)) {
        return Unsupported(m_device, settings, EINVAL);
    }
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0) {
        const int err = errno;
        return PortError{ClassifyErrno(err, true), m_device, err, {}};
    }
    ::cfmakeraw(&tio);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXOFF | IXANY | INPCK);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | (settings.dataBits == 7 ? CS7 : CS8);
    if (settings.stopBits == 2) {
        tio.c_cflag |= CSTOPB;
    }
    if (settings.parity != 'N') {
        tio.c_cflag |= PARENB;
        if (settings.parity == 'O') {
            tio.c_cflag |= PARODD;
        }
    }
    // A read on an empty queue then fails with EAGAIN, and returns 0 only after a hang-up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, *speed);
    ::cfsetospeed(&tio, *speed);
    const int rc = ::tcsetattr(m_fd, TCSANOW, &tio);
    const int setErr = errno;

    // A pseudo-terminal drops PARENB and, when nothing else changed, reports EINVAL; what
    // tells the framings apart is baud, CSTOPB and PARODD, so those decide.
    termios now{};
    if (::tcgetattr(m_fd, &now) != 0) {
        const int err = errno;
        return PortError{ClassifyErrno(err, true), m_device, err, {}};
    }
    constexpr tcflag_t kFraming = CSTOPB | PARODD;
    if (::cfgetospeed(&now) == *speed && ::cfgetispeed(&now) == *speed &&
        (now.c_cflag & kFraming) == (tio.c_cflag & kFraming)) {
        return std::nullopt;
    }
    if (rc != 0 && setErr != EINVAL) {
        return PortError{ClassifyErrno(setErr, true), m_device, setErr, TextOf(settings)};
    }
    return Unsupported(m_device, settings, rc != 0 ? setErr : EINVAL);
}

void PosixSerialPort::Close() {
    if (m_fd < 0) {
        return;
    }
    // The exclusive flag lives in the tty, not in our descriptor: a serial adapter's tty goes
    // with its last close, but a pseudo-terminal's stays while its master is open, flag and
    // all. So the flag we set is cleared, and only that one.
    if (std::exchange(m_ownsExclusive, false)) {
        ::ioctl(m_fd, TIOCNXCL);
    }
    ::close(m_fd);  // also drops the flock
    m_fd = -1;
}

bool PosixSerialPort::WaitReadable(std::uint32_t timeoutMs) {
    if (m_fd < 0) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (BytesWaiting() > 0) {
            return true;
        }
        if (m_fd < 0) {
            return false;  // the device went away meanwhile
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd entry{m_fd, POLLIN, 0};
        const int rc = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (rc < 0 && errno != EINTR) {
            Fail(errno);
            return false;
        }
        if (rc > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 &&
            (entry.revents & POLLIN) == 0) {
            FailGone(EIO);
            return false;
        }
    }
}

std::size_t PosixSerialPort::BytesWaiting() {
    if (m_fd < 0) {
        return 0;
    }
    int waiting = 0;
    if (::ioctl(m_fd, FIONREAD, &waiting) != 0) {
        Fail(errno);
        return 0;
    }
    if (waiting <= 0) {
        if (HungUp()) {
            FailGone(EIO);
        }
        return 0;
    }
    return static_cast<std::size_t>(waiting);
}

std::vector<std::uint8_t> PosixSerialPort::TakeAll() {
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    while (m_fd >= 0) {
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n > 0) {
            bytes.insert(bytes.end(), chunk, chunk + n);
        } else if (n == 0) {
            FailGone(EIO);
        } else if (errno == EINTR) {
            continue;
        } else {
            if (errno != EAGAIN) {
                Fail(errno);
            }
            break;
        }
    }
    return bytes;
}

void PosixSerialPort::DiscardInput() {
    if (m_fd >= 0 && ::tcflush(m_fd, TCIFLUSH) != 0) {
        Fail(errno);
    }
}

bool PosixSerialPort::Queue(const std::uint8_t* data, std::size_t count) {
    if (m_fd < 0 || (data == nullptr && count > 0)) {
        return false;
    }
    using std::chrono::steady_clock;
    const steady_clock::time_point deadline =
        steady_clock::now() + std::chrono::milliseconds(kQueueTimeoutMs);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, data + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN) {
            Fail(errno);
            return false;
        }
        // The output queue is full: wait for room, but never past the deadline.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
        if (left.count() <= 0) {
            if (!m_fault) {
                m_fault = PortError{PortErrorKind::SendTimeout, m_device, ETIMEDOUT, {}};
            }
            return false;
        }
        pollfd p{m_fd, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) > 0 && (p.revents & POLLHUP) != 0) {
            FailGone(EIO);
            return false;
        }
    }
    return true;
}

std::optional<PortError> PosixSerialPort::TakeFault() {
    std::optional<PortError> fault = m_fault;
    m_fault.reset();
    return fault;
}

void PosixSerialPort::Fail(int sysErrno) {
    const PortErrorKind kind = ClassifyErrno(sysErrno, true);
    if (kind == PortErrorKind::Gone) {
        FailGone(sysErrno);
    } else if (!m_fault) {
        m_fault = PortError{kind, m_device, sysErrno, {}};
    }
}

void PosixSerialPort::FailGone(int sysErrno) {
    if (!m_fault || m_fault->kind != PortErrorKind::Gone) {
        m_fault = PortError{PortErrorKind::Gone, m_device, sysErrno, {}};
    }
    Close();
}

bool PosixSerialPort::HungUp() {
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0;
}
