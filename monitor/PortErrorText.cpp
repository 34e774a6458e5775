// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/PortErrorText.h"

#include <cerrno>

#include "link/CFormat.h"
#include "res/Texts.h"
#include "ui/Language.h"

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
            return TrText(texts::kPortUnknownCause);
        case EIO:
            return TrText(texts::kPortCauseIo);
        default:
            return CFormat(TrText(texts::kPortSystemCause).c_str(), error.sysErrno);
    }
}

}  // namespace

std::string PortErrorText(const PortError& error) {
    const char* port = error.device.c_str();
    switch (error.kind) {
        case PortErrorKind::NoDevice:
            return CFormat(
                TrText(IsPortNumber(error.device) ? texts::kPortNoNumber : texts::kPortNoDevice)
                    .c_str(),
                port);
        case PortErrorKind::Permission:
            return CFormat(TrText(texts::kPortPermission).c_str(), port);
        case PortErrorKind::Busy:
            return CFormat(TrText(texts::kPortBusy).c_str(), port);
        case PortErrorKind::Unsupported:
            return CFormat(TrText(texts::kPortUnsupported).c_str(), port, error.detail.c_str());
        case PortErrorKind::Gone:
            return CFormat(TrText(texts::kPortGone).c_str(), port);
        case PortErrorKind::NotOpen:
            return CFormat(TrText(texts::kPortNotOpen).c_str(), port);
        case PortErrorKind::NotSerial:
            return CFormat(TrText(texts::kPortOther).c_str(), port,
                           TrText(texts::kPortNotSerial).c_str());
        case PortErrorKind::SendTimeout:
            return CFormat(TrText(texts::kPortOther).c_str(), port,
                           TrText(texts::kPortSendTimeout).c_str());
        case PortErrorKind::Other:
            break;
    }
    return CFormat(TrText(texts::kPortOther).c_str(), port, Cause(error).c_str());
}
