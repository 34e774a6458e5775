// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/PortChoice.h"
#include "link/MSComm.h"

// The two ways a port is opened, each a fixed order of the control's steps.
enum class OpeningSteps {
    // Port, line settings, open, every read takes all, receive buffer emptied: the window's
    // start and its replug retry.
    Startup,
    // Closed first (a complaint about a vanished device is dropped), then port, line
    // settings, open: a settings command and meterctl.
    Reopen,
};

// Opens the port; stops at the first refused step and returns false with the error pending
// in comm.
bool OpenPort(CMSComm& comm, const PortChoice& port, OpeningSteps steps);
