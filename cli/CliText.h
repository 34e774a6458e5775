// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "core/PortErrorText.h"
#include "core/ReasonWords.h"

namespace cli {

// The English texts meterctl prints for the kinds and numbers link/ and core/ return; why an
// exchange failed is said in core's ReasonWords, which the window's English shares.

// meterctl's words for port errors: it prints PortErrorText(error, MeterctlPortWords), what
// went wrong with the device and what to do, with the system's own words for a cause.
std::string MeterctlPortWords(PortWords word, int sysErrno);

// "9600,N,8,2" for the baud rate and parity index.
std::string LineText(int baud, int parity);
// "19200 baud, parity even".
std::string LineWords(int baud, int parity);

}  // namespace cli
