// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "link/Clock.h"
#include "link/MSComm.h"
#include "link/ModbusFrames.h"

// The steps every exchange with the meter is built from.

// Fixed wait for a reply: every exchange but the multiplier refresh, which waits less.
constexpr std::uint32_t kReplyWaitMs = 300;
constexpr std::uint32_t kMultiplierWaitMs = 200;

// Read Input once and drop it.
void FlushInput(CMSComm& comm);

// At least ms milliseconds by the clock (unsigned difference, so tick wrap-around is harmless).
// Sleeps rather than spins; processes no events.
void BusyWait(Clock& clock, std::uint32_t ms);

// Copies what Input actually returned into rxBuf from index 0, at most kRxBufSize bytes,
// and returns that count. Bytes beyond the count are left as they were.
std::int16_t CollectReply(CMSComm& comm, std::uint8_t (&rxBuf)[kRxBufSize]);

// Sends the frame when the port is open and returns its trace ("%.2X\r " per byte) either way.
std::string SendFrameBytes(CMSComm& comm, const std::uint8_t* frame, std::int16_t length);
