// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace cli {

// meterctl's texts of the line and of itself; the words of the kinds link/, meter/ and core/
// return are the words library's (ReasonWords, PortErrorWords, ...).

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
