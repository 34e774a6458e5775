// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "tests/support/FrameBytes.h"

// The worked frames of the meter's commands, for slave address 1, written out once as the
// command descriptions print them. Every test that expects one of them looks it up by name.
struct WorkedFrame {
    std::string_view name;
    std::string_view hex;  // "01 06 00 08 ...", CRC included
};

std::span<const WorkedFrame> WorkedFrames();

// The row of that name; throws std::out_of_range naming it when there is none, so a
// mistyped name fails the test that uses it.
const WorkedFrame& Worked(std::string_view name);
Bytes WorkedBytes(std::string_view name);

// The multi-frame commands, in the order they are sent: "energy clear" and
// "factory initialisation".
std::vector<std::string_view> WorkedSequence(std::string_view name);
std::vector<Bytes> WorkedSequenceBytes(std::string_view name);
