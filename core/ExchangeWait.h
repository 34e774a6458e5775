// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The fixed wait of an exchange at a baud rate. The given waits were chosen for the fast
// rates; at the slow ones the request and its reply alone take longer on the wire (11 bits a
// character). The wait is then that wire time plus 50 ms for the meter's turnaround, rounded
// up to the millisecond, and never shorter than the required wait.
std::uint32_t ExchangeWaitMs(std::uint32_t requiredMs, int requestChars, int replyChars, int baud);

// The framed mode's wait for a reply of `replyLength` bytes after the request has left: the
// response timeout, never shorter than the reply itself takes on the wire plus the silence
// that ends it.
std::uint32_t FramedWaitMs(std::uint32_t timeoutMs, int replyLength, int baud);
