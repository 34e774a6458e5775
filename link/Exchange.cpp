// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/Exchange.h"

#include <algorithm>
#include <vector>

void FlushInput(CMSComm& comm) {
    (void)comm.GetInput();
}

void BusyWait(Clock& clock, std::uint32_t ms) {
    const std::uint32_t start = clock.GetTickCount();
    for (;;) {
        const std::uint32_t elapsed = clock.GetTickCount() - start;
        if (elapsed >= ms) {
            return;
        }
        clock.Sleep(ms - elapsed);
    }
}

std::int16_t CollectReply(CMSComm& comm, std::uint8_t (&rxBuf)[kRxBufSize]) {
    // The count is taken from what the read returned, never from an earlier query, so a
    // byte that arrives in between is kept rather than dropped.
    const std::vector<std::uint8_t> input = comm.GetInput();
    const std::size_t count = std::min(input.size(), static_cast<std::size_t>(kRxBufSize));
    std::copy_n(input.begin(), count, rxBuf);
    return static_cast<std::int16_t>(count);
}

std::string SendFrameBytes(CMSComm& comm, const std::uint8_t* frame, std::int16_t length) {
    if (frame == nullptr || length <= 0) {
        return {};
    }
    if (comm.GetPortOpen()) {
        comm.SetOutput(std::vector<std::uint8_t>(frame, frame + length));
    }
    return HexTrace(frame, length);
}
