// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/PtyLine.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "link/PortHolders.h"

namespace {

struct Speed {
    speed_t code;
    int baud;
};
constexpr Speed kSpeeds[] = {
    {B1200, 1200}, {B2400, 2400}, {B4800, 4800}, {B9600, 9600}, {B19200, 19200},
};

speed_t SpeedOf(int baud) {
    for (const Speed& s : kSpeeds) {
        if (s.baud == baud) {
            return s.code;
        }
    }
    return B9600;
}

std::string Failure(const char* call) {
    return std::string(call) + ": " + std::strerror(errno);
}

}  // namespace

std::optional<PtyPair> OpenPty(int baud, int parity, std::string* error) {
    PtyPair pty;
    pty.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty.master < 0) {
        *error = Failure("posix_openpt");
        return std::nullopt;
    }
    char name[128];
    if (grantpt(pty.master) != 0 || unlockpt(pty.master) != 0 ||
        ptsname_r(pty.master, name, sizeof name) != 0) {
        *error = Failure("unlocking the pseudo-terminal");
        ClosePty(pty);
        return std::nullopt;
    }
    pty.slavePath = name;
    pty.slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty.slave < 0) {
        *error = Failure(name);
        ClosePty(pty);
        return std::nullopt;
    }
    // A host that sets its own framing overrides this; without one, the meter's applies.
    SetRawFraming(pty.slave, baud, parity);
    const int flags = fcntl(pty.master, F_GETFL);
    fcntl(pty.master, F_SETFL, flags | O_NONBLOCK);
    return pty;
}

bool SetRawFraming(int fd, int baud, int parity) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        return false;
    }
    cfmakeraw(&t);
    cfsetispeed(&t, SpeedOf(baud));
    cfsetospeed(&t, SpeedOf(baud));
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CSTOPB);
    if (parity == 0) {
        t.c_cflag |= CSTOPB;
    } else {
        t.c_cflag |= parity == 1 ? (PARENB | PARODD) : PARENB;
    }
    // The pty drops PARENB and may then report EINVAL; what the meter reads is set all the same.
    (void)tcsetattr(fd, TCSANOW, &t);
    return true;
}

void ClosePty(PtyPair& pty) {
    if (pty.slave >= 0) {
        close(pty.slave);
        pty.slave = -1;
    }
    if (pty.master >= 0) {
        close(pty.master);
        pty.master = -1;
    }
}

HostFraming ReadHostFraming(int master) {
    HostFraming framing;
    termios t{};
    if (tcgetattr(master, &t) != 0) {
        return framing;
    }
    const speed_t speed = cfgetospeed(&t);
    for (const Speed& s : kSpeeds) {
        if (s.code == speed) {
            framing.baud = s.baud;
        }
    }
    if ((t.c_cflag & CSIZE) != CS8) {
        return framing;
    }
    const bool twoStops = (t.c_cflag & CSTOPB) != 0;
    const bool odd = (t.c_cflag & PARODD) != 0;
    if ((t.c_cflag & PARENB) != 0) {
        // Not a pty that drops the parity flag: the flags say it plainly.
        framing.parity = twoStops ? -1 : (odd ? 1 : 2);
    } else if (twoStops) {
        framing.parity = odd ? -1 : 0;
    } else {
        framing.parity = odd ? 1 : 2;
    }
    return framing;
}

bool ReleaseAbandonedLine(int slave, const std::string& path) {
    int exclusive = 0;
    if (slave < 0 || ioctl(slave, TIOCGEXCL, &exclusive) != 0 || exclusive == 0) {
        return true;
    }
    if (flock(slave, LOCK_EX | LOCK_NB) != 0) {
        return false;
    }
    if (FindPortHolders(path).empty()) {
        ioctl(slave, TIOCNXCL);
    }
    flock(slave, LOCK_UN);
    return true;
}
