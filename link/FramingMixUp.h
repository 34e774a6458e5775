// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A gateway spoken to in the other framing than its own: an rtu+tcp:// line to a Modbus TCP
// gateway, or a tcp:// line to a transparent one.

// Whether bytes that came back on an rtu+tcp:// line hold a Modbus TCP (MBAP) frame of the
// reply: a header with protocol id 0 and a length that the bytes hold, the unit id `address`
// and `function`, or its exception.
bool HoldsMbapReply(const std::uint8_t* bytes, std::size_t count, std::uint8_t address,
                    std::uint8_t function);

// The same gateway in the other framing ("tcp://host:502" for "rtu+tcp://host:502" and the
// other way round, any ?pause kept); empty for a name that is not a network port.
std::string OtherFraming(const std::string& name);
