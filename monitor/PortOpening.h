// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/PortChoice.h"
#include "link/MSComm.h"

// Opens the port in the start-up order of the communications control: port, line settings,
// open, every read takes all, receive buffer emptied. Stops at the first refused step and
// returns false; the error is then pending in comm.
bool OpenInStartupOrder(CMSComm& comm, const PortChoice& port);
