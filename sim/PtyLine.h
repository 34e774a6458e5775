// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

// The pseudo-terminal side of the simulated line.
struct PtyPair {
    int master = -1;
    int slave = -1;  // held open so the master never sees EIO while the host has it closed
    std::string slavePath;
};

// Opens a master, unlocks its slave and opens the slave raw at the given framing
// (parity 0 none with 2 stop bits, 1 odd, 2 even). On failure returns nullopt and sets *error.
std::optional<PtyPair> OpenPty(int baud, int parity, std::string* error);
void ClosePty(PtyPair& pty);
// A terminal raw at a meter's framing, as OpenPty sets the slave.
bool SetRawFraming(int fd, int baud, int parity);

struct HostFraming {
    int baud = 0;     // 0: a rate the meter cannot run at
    int parity = -1;  // -1: a framing no meter setting matches
};

// The framing the host set on its side, read from the master. The pty driver clears PARENB,
// so the parity shows only through CSTOPB and PARODD: none has CSTOPB and no PARODD, odd has
// PARODD and no CSTOPB, even has neither.
HostFraming ReadHostFraming(int master);

// A host that set the exclusive flag on the line and died without closing it (killed) leaves
// the flag on the tty, which lives on while the simulator holds its ends, so every later
// opening is refused as busy. The flag is taken back when it is set, no descriptor holds the
// lock a host takes with it (flock: a live host keeps it, the system drops a dead one's with
// its last descriptor), and no other process holds the device (a live host that takes no
// lock). Returns false while the lock is held, so the caller may look again shortly.
bool ReleaseAbandonedLine(int slave, const std::string& path);
