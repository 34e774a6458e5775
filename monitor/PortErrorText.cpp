// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/PortErrorText.h"

#include <cerrno>

#include "link/CFormat.h"
#include "res/Texts.h"

namespace {

// A port named by a bare number (what the user typed) rather than by a device path.
bool IsPortNumber(const std::string& port) {
    std::size_t i = (!port.empty() && (port[0] == '-' || port[0] == '+')) ? 1 : 0;
    if (i >= port.size()) {
        return false;
    }
    for (; i < port.size(); ++i) {
        if (port[i] < '0' || port[i] > '9') {
            return false;
        }
    }
    return true;
}

std::string Cause(const PortError& error) {
    switch (error.sysErrno) {
        case 0:
            return texts::kPortUnknownCause;
        case EIO:
            return texts::kPortCauseIo;
        default:
            return CFormat(texts::kPortSystemCause, error.sysErrno);
    }
}

}  // namespace

std::string PortErrorText(const PortError& error) {
    const char* port = error.device.c_str();
    switch (error.kind) {
        case PortErrorKind::NoDevice:
            return CFormat(IsPortNumber(error.device) ? texts::kPortNoNumber : texts::kPortNoDevice,
                           port);
        case PortErrorKind::Permission:
            return CFormat(texts::kPortPermission, port);
        case PortErrorKind::Busy:
            return CFormat(texts::kPortBusy, port);
        case PortErrorKind::Unsupported:
            return CFormat(texts::kPortUnsupported, port, error.detail.c_str());
        case PortErrorKind::Gone:
            return CFormat(texts::kPortGone, port);
        case PortErrorKind::NotOpen:
            return CFormat(texts::kPortNotOpen, port);
        case PortErrorKind::NotSerial:
            return CFormat(texts::kPortOther, port, texts::kPortNotSerial);
        case PortErrorKind::SendTimeout:
            return CFormat(texts::kPortOther, port, texts::kPortSendTimeout);
        case PortErrorKind::Other:
            break;
    }
    return CFormat(texts::kPortOther, port, Cause(error).c_str());
}
