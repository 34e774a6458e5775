// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ExchangeWait.h"

#include <algorithm>

#include "core/MeterLink.h"
#include "link/CharacterTime.h"

namespace {

constexpr std::uint64_t kTurnaroundMs = 50;

}  // namespace

std::uint32_t ExchangeWaitMs(std::uint32_t requiredMs, int requestChars, int replyChars, int baud) {
    const long long chars = static_cast<long long>(std::max(requestChars, 0)) +
                            static_cast<long long>(std::max(replyChars, 0));
    if (baud <= 0 || chars == 0) {
        return requiredMs;
    }
    const std::uint64_t lineMs = CharactersMs(chars, baud) + kTurnaroundMs;
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(requiredMs, lineMs));
}

std::uint32_t FramedWaitMs(std::uint32_t timeoutMs, int replyLength, int baud) {
    return std::max(timeoutMs,
                    CharactersMs(replyLength, baud) + MeterLink::InterFrameSilenceMs(baud));
}
