#pragma once

#include <cstdint>
#include <vector>

#include "link/ModbusFrames.h"

// Request frames as byte vectors, built with the program's own builders.
using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadRequest(std::uint8_t addr, std::uint16_t reg, std::uint16_t count) {
    std::uint8_t frame[kTxFrameSize];
    const int n = BuildReadRequest(frame, addr, reg, count);
    return Bytes(frame, frame + n);
}

inline Bytes WriteOne(std::uint8_t addr, std::uint16_t reg, std::uint16_t value) {
    std::uint8_t frame[kTxFrameSize];
    const int n = BuildWriteSingle(frame, addr, reg, value);
    return Bytes(frame, frame + n);
}
