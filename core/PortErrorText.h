// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "link/PortError.h"

// The words a port error message is made of; each language gives its own. A message is a
// format of the port (%s) and its detail (%s): the line settings of Unsupported, the cause of
// NotSerial, SendTimeout and Failed. A message may leave the detail out.
enum class PortWords {
    NoDevice,     // the device does not exist
    NoNumber,     // a bare number that names no port
    Permission,   // the user may not open it
    Busy,         // another program holds it
    Unsupported,  // it refuses the line settings
    Gone,         // it went away while open
    NotOpen,      // it is not open
    NotSerial,    // it is not a serial device
    SendTimeout,  // the request did not leave in time
    Failed,       // anything else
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
};

// One language's words; the causes are given the error number.
using PortWordsLookup = std::string (*)(PortWords word, int sysErrno);

// What went wrong with a port and what to do, naming the port: the one place where a port
// error kind becomes text. The window passes its translation, meterctl its English.
std::string PortErrorText(const PortError& error, PortWordsLookup words);

// A device path on one line: line breaks, tabs and other control characters are written as
// escapes (\n, \r, \t, \x1B), so that a path typed with one reads as what it is.
std::string OneLinePath(const std::string& path);
