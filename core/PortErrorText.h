// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "link/PortError.h"

// The words a port error message is made of; each language gives its own. A message is a
// format of the port (%s), its detail (%s) and its advice (%s): the line settings of
// Unsupported, the cause of NotSerial, SendTimeout and Failed, the processes of BusyBy, the
// mode and ownership of PermissionOf with the advice that fits. A message may leave the detail
// and the advice out.
enum class PortWords {
    NoDevice,      // the device does not exist
    NoNumber,      // a bare number that names no port
    Permission,    // the user may not open it
    Busy,          // another program holds it
    BusyBy,        // these processes hold it (the detail names them)
    PermissionOf,  // the user may not open it; its mode and ownership, and the advice
    Unsupported,   // it refuses the line settings
    Gone,          // it went away while open
    NotOpen,       // it is not open
    NotSerial,     // it is not a serial device
    SendTimeout,   // the request did not leave in time
    Failed,        // anything else
    // A gateway on the network.
    BadAddress,   // the name is not SCHEME://HOST:PORT
    HostUnknown,  // the host name does not resolve
    Refused,      // nothing listens on that port
    Unreachable,  // no answer within the connect timeout, or no route
    Dropped,      // the gateway closed or reset the connection
    // The causes, as the detail of their message.
    NotSerialCause,
    SendTimeoutCause,
    UnknownCause,      // no error number
    IoCause,           // EIO
    NameTooLongCause,  // ENAMETOOLONG
    SystemCause,       // any other error number
    // A process holding the port: its command (%s) and pid (%d); and what joins two of them.
    Holder,
    HolderSeparator,
    // The advice of PermissionOf, a format of the device's group (%s, given twice).
    JoinGroupAdvice,
    LogInAgainAdvice,
    AdministratorAdvice,
};

// One language's words; the causes are given the error number.
using PortWordsLookup = std::string (*)(PortWords word, int sysErrno);

// What went wrong with a port and what to do, naming the port: the one place where a port
// error kind becomes text. The window passes its translation, meterctl its English.
std::string PortErrorText(const PortError& error, PortWordsLookup words);

// A device's type and permission bits as ls writes them ("crw-rw----").
std::string ModeText(unsigned mode);

// A device path on one line: line breaks, tabs and other control characters are written as
// escapes (\n, \r, \t, \x1B), so that a path typed with one reads as what it is.
std::string OneLinePath(const std::string& path);
