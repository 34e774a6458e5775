// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliText.h"

#include <cstring>

#include "cli/CliOptions.h"
#include "core/ReadingFields.h"
#include "link/SettingsText.h"

namespace cli {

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

std::string ExceptionName(std::uint8_t code) {
    switch (code) {
        case 1:
            return "illegal function";
        case 2:
            return "illegal data address";
        case 3:
            return "illegal data value";
        case 4:
            return "server device failure";
        case 5:
            return "acknowledge";
        case 6:
            return "server device busy";
        case 8:
            return "memory parity error";
        case 10:
            return "gateway path unavailable";
        case 11:
            return "gateway target device failed to respond";
        default:
            return "unknown exception";
    }
}

std::string ReasonText(const ReplyVerdict& verdict) {
    switch (verdict.reason) {
        case FailureReason::None:
            return "reply found";
        case FailureReason::PortError:
            return "port error";
        case FailureReason::Exception:
            return "exception " + std::to_string(verdict.exceptionCode) + " (" +
                   ExceptionName(verdict.exceptionCode) + ")";
        case FailureReason::OtherAddress:
            return "a reply from address " + std::to_string(verdict.otherAddress);
        case FailureReason::BadCrc:
            return "a reply with a bad CRC";
        case FailureReason::TooShort:
            return "a reply cut short";
        case FailureReason::Echo:
            return "only our own request came back (the adapter echoes)";
        case FailureReason::Garbage:
            return "bytes but no valid frame";
        case FailureReason::NoReply:
            break;
    }
    return "no reply";
}

std::string LineText(int baud, int parity) {
    return SettingsText(baud, parity);
}

std::string LineWords(int baud, int parity) {
    return std::to_string(baud) + " baud, parity " + ParityName(parity);
}

}  // namespace cli
