// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/PortOpening.h"

bool OpenInStartupOrder(CMSComm& comm, const PortChoice& port) {
    comm.SetCommPort(port.number);
    comm.SetCommPortPath(port.path);
    if (!comm.SetSettings(port.Settings()) || !comm.SetPortOpen(true)) {
        return false;
    }
    comm.SetInputLen(0);
    comm.SetInBufferCount(0);
    return !comm.HasError();
}
