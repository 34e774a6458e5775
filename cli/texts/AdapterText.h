// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "link/UsbAdapter.h"

namespace cli {

// The chip: "FTDI FT232R USB UART", else its ids "0403:6001".
std::string ChipWords(const UsbAdapter& adapter);
// "FTDI FT232R USB UART (0403:6001), driver ftdi_sio, latency timer 16 ms".
std::string AdapterWords(const UsbAdapter& adapter);
// For an FTDI chip whose latency timer is above 1 ms: what it costs each reply and how to set
// it to 1 ms, now and for good; empty for any other adapter.
std::string LatencyAdvice(const UsbAdapter& adapter);

}  // namespace cli
