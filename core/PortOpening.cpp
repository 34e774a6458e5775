// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PortOpening.h"

bool OpenPort(CMSComm& comm, const PortChoice& port, OpeningSteps steps) {
    if (steps == OpeningSteps::Reopen) {
        comm.SetPortOpen(false);
        // Closing a port that has gone away complains; the opening below is what counts.
        (void)comm.TakeError();
    }
    comm.SetCommPort(port.number);
    comm.SetCommPortPath(port.path);
    if (!comm.SetSettings(port.Settings()) || !comm.SetPortOpen(true)) {
        return false;
    }
    if (steps == OpeningSteps::Startup) {
        comm.SetInputLen(0);
        comm.SetInBufferCount(0);
        return !comm.HasError();
    }
    return true;
}
