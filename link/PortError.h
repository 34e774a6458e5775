#pragma once

#include <string>

// Why a port operation failed, in terms a user can act on.
enum class PortErrorKind {
    NoDevice,     // the device node does not exist (adapter not plugged in, wrong name)
    Permission,   // the user may not open it (not in the dialout group)
    Busy,         // another program holds the port
    Unsupported,  // the device refused the line settings, or the settings text is malformed
    Gone,         // the device vanished while open (unplugged): read/write fail
    NotOpen,      // an operation needed an open port
    Other,        // anything else; sysErrno tells
};

struct PortError {
    PortErrorKind kind = PortErrorKind::Other;
    std::string device;  // the device path (or the port as the user named it)
    int sysErrno = 0;    // errno of the failing call, 0 when none
    std::string detail;  // optional extra words, e.g. the rejected settings text
};

// The user-facing text: names the port, the cause and what to do (Chinese, from res/Texts.h).
std::string PortErrorText(const PortError& error);

// Classifies an errno of open()/ioctl()/read()/write() on a serial device.
PortErrorKind ClassifyErrno(int sysErrno, bool whileOpen);
