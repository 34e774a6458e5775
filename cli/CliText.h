// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "core/ReasonWords.h"
#include "link/PortError.h"

// The English texts meterctl prints for the kinds and numbers link/ and core/ return; why an
// exchange failed is said in core's ReasonWords, which the window's English shares.

// What went wrong with a port and what to do, naming the device.
std::string PortErrorText(const PortError& error);

// "9600,N,8,2" for the baud rate and parity index.
std::string LineText(int baud, int parity);
// "19200 baud, parity even".
std::string LineWords(int baud, int parity);
