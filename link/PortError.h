// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

// Why a port operation failed, in terms a user can act on.
enum class PortErrorKind {
    NoDevice,     // the device node does not exist (adapter not plugged in, wrong name)
    Permission,   // the user may not open it (not in the dialout group)
    Busy,         // another program holds the port
    Unsupported,  // the device refused the line settings, or the settings text is malformed
    Gone,         // the device vanished while open (unplugged): read/write fail
    NotOpen,      // an operation needed an open port
    NotSerial,    // the path names something that is not a serial device
    SendTimeout,  // the bytes did not leave within the time allowed (flow control, dead adapter)
    // A gateway on the network (rtu+tcp:// or tcp://):
    BadAddress,   // the name is not SCHEME://HOST:PORT with a port 1..65535
    HostUnknown,  // the host name does not resolve
    Refused,      // the host answers but nothing listens on that port
    Unreachable,  // no answer within the connect timeout, or no route to the host
    Dropped,      // the gateway closed or reset the connection while open (rebooted, unplugged)
    Other,        // anything else; sysErrno tells
};

// Another process holding the device open.
struct PortHolder {
    int pid = 0;
    std::string command;  // its name as the system gives it (/proc/PID/comm)
    bool operator==(const PortHolder&) const = default;
};

// What would let this user open a device the system refused.
enum class PermissionAdvice {
    JoinGroup,         // the device's group may use it and the user is not in that group
    LogInAgain,        // the user was added to that group after this session began
    AskAdministrator,  // no group helps: its mode grants the group nothing, or the group is root's
};

// The device's owner, group and mode, with the advice that fits this user.
struct PortAccess {
    unsigned mode = 0;  // st_mode: type and permission bits
    std::string owner;  // user name, or the number when it has none
    std::string group;  // group name, or the number
    PermissionAdvice advice = PermissionAdvice::AskAdministrator;
};

struct PortError {
    PortErrorKind kind = PortErrorKind::Other;
    std::string device;  // the device path (or the port as the user named it)
    int sysErrno = 0;    // errno of the failing call, 0 when none
    std::string detail;  // the rejected settings text (Unsupported), else empty
    // Initialised here, so that an error made of the four above needs no more.
    std::vector<PortHolder> holders{};   // Busy: the other processes found holding it open
    std::optional<PortAccess> access{};  // Permission: when the device could be examined
    // Dropped: the connection ended after a request went out and before any byte of its
    // reply, so the request may or may not have reached the meter (a write is then proved by
    // reading it back, never sent again).
    bool requestInDoubt = false;
};

// Classifies an errno of open()/ioctl()/read()/write() on a serial device.
PortErrorKind ClassifyErrno(int sysErrno, bool whileOpen);
