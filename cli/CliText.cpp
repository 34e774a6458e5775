// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliText.h"

#include <cstring>

#include "cli/CliOptions.h"
#include "link/SettingsText.h"

std::string PortErrorText(const PortError& error) {
    const std::string& device = error.device;
    switch (error.kind) {
        case PortErrorKind::NoDevice:
            return "cannot open " + device +
                   ": no such device; is the adapter plugged in? meterctl ports lists the "
                   "serial ports";
        case PortErrorKind::Permission:
            return "cannot open " + device +
                   ": permission denied; add yourself to the dialout group (sudo usermod -aG "
                   "dialout $USER) and log in again";
        case PortErrorKind::Busy:
            return "cannot open " + device +
                   ": the port is busy, another program holds it; close that program first";
        case PortErrorKind::Unsupported:
            return device + " refuses the line settings" +
                   (error.detail.empty() ? std::string() : " " + error.detail);
        case PortErrorKind::Gone:
            return device + " went away (unplugged?)";
        case PortErrorKind::NotOpen:
            return device + " is not open";
        case PortErrorKind::NotSerial:
            return device + " is not a serial device";
        case PortErrorKind::SendTimeout:
            return device +
                   ": the request could not be sent in time (a dead adapter, or flow control)";
        case PortErrorKind::Other:
            break;
    }
    return device + ": " +
           (error.sysErrno != 0 ? std::strerror(error.sysErrno) : "the port failed");
}

std::string LineText(int baud, int parity) {
    return SettingsText(baud, parity);
}

std::string LineWords(int baud, int parity) {
    return std::to_string(baud) + " baud, parity " + ParityName(parity);
}
