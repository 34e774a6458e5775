// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace format {

// "01 10 00 0E": each byte as two upper-case hex digits, one blank between them.
std::string HexBytes(std::span<const std::uint8_t> bytes);

}  // namespace format
