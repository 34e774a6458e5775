// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "core/FailureReason.h"
#include "link/PortError.h"

namespace cli {

// The English texts meterctl prints for the kinds and numbers link/ and core/ return.

// What went wrong with a port and what to do, naming the device.
std::string PortErrorText(const PortError& error);

// The name of a Modbus exception code: "illegal data address".
std::string ExceptionName(std::uint8_t code);

// Why an exchange found no reply, in a few words: "no reply", "exception 2 (illegal data
// address)", "a reply from address 7", ...
std::string ReasonText(const ReplyVerdict& verdict);

// "9600,N,8,2" for the baud rate and parity index.
std::string LineText(int baud, int parity);
// "19200 baud, parity even".
std::string LineWords(int baud, int parity);

}  // namespace cli
