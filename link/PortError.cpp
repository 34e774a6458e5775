#include "link/PortError.h"

#include <cerrno>
#include <cstring>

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
    if (!error.detail.empty()) {
        return error.detail;
    }
    if (error.sysErrno != 0) {
        char buffer[256];
        // GNU strerror_r: the text may or may not be placed in buffer.
        return strerror_r(error.sysErrno, buffer, sizeof buffer);
    }
    return texts::kPortUnknownCause;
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
        case PortErrorKind::Other:
            break;
    }
    return CFormat(texts::kPortOther, port, Cause(error).c_str());
}

PortErrorKind ClassifyErrno(int sysErrno, bool whileOpen) {
    switch (sysErrno) {
        case EIO:
        case ENXIO:
        case ENODEV:
            // On an open port these mean the adapter went away; at opening time ENXIO and
            // ENODEV mean a device node with no device behind it.
            if (whileOpen) {
                return PortErrorKind::Gone;
            }
            return sysErrno == EIO ? PortErrorKind::Other : PortErrorKind::NoDevice;
        case ENOENT:
        case ENOTDIR:
            return whileOpen ? PortErrorKind::Other : PortErrorKind::NoDevice;
        case EACCES:
        case EPERM:
        case EROFS:
            return PortErrorKind::Permission;
        case EBUSY:
        case EWOULDBLOCK:
            return PortErrorKind::Busy;
        case EINVAL:
            return PortErrorKind::Unsupported;
        default:
            return PortErrorKind::Other;
    }
}
