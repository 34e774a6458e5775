// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/PortError.h"

#include <cerrno>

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
        case ENOTTY:
        case EISDIR:
            return PortErrorKind::NotSerial;
        case ETIMEDOUT:
            return whileOpen ? PortErrorKind::SendTimeout : PortErrorKind::Other;
        default:
            return PortErrorKind::Other;
    }
}
