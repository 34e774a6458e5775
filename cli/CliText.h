// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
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

// A word as the shell takes it: as it stands when it holds nothing the shell reads, else in
// single quotes ("rtu+tcp://gw:4001?pause=20" has a '?').
std::string ShellWord(const std::string& word);

// The whole command line that reaches the meter where it talks, to copy and run:
// "meterctl --port /dev/ttyUSB0 --baud 9600 --parity even --address 7 read".
std::string MeterctlCommand(const std::string& device, std::uint8_t address, int baud, int parity,
                            const std::string& command);

}  // namespace cli
