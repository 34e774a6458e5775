// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FindChoices.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kAllBauds[] = {1200, 2400, 4800, 9600, 19200};
constexpr int kAllParities[] = {0, 1, 2};

}  // namespace

std::vector<LineSetting> FindLines(const FindChoices& choices, bool network,
                                   const LineSetting& inForce) {
    if (network) {
        return {inForce};
    }
    const std::array<int, 1> baud{choices.baud};
    const std::array<int, 1> parity{choices.parity};
    const std::span<const int> bauds =
        choices.baud > 0 ? std::span<const int>(baud) : std::span<const int>(kAllBauds);
    const std::span<const int> parities =
        choices.parity >= 0 ? std::span<const int>(parity) : std::span<const int>(kAllParities);
    return SweepLineSettings(bauds, parities);
}

std::uint32_t BegunReplyWaitMs(std::uint32_t waitMs, bool network) {
    return std::max(waitMs, network ? kGatewayProbeWaitMs : kSerialProbeWaitMs);
}

ProbeAnswer JudgeProbe(bool found, const ReplyVerdict& verdict, bool network) {
    if (found) {
        return ProbeAnswer::Meter;
    }
    if (verdict.reason != FailureReason::Exception) {
        return ProbeAnswer::Nobody;
    }
    if (network && verdict.exceptionCode == kGatewayPathUnavailable) {
        return ProbeAnswer::NoPath;
    }
    if (network && verdict.exceptionCode == kGatewayTargetFailed) {
        return ProbeAnswer::Nobody;
    }
    // A meter that refuses the probe is a meter all the same.
    return ProbeAnswer::Meter;
}

void NoPathWatch::Note(ProbeAnswer answer) {
    ++m_probes;
    if (answer == ProbeAnswer::NoPath) {
        ++m_noPath;
    }
}

bool NoPathWatch::GiveUp() const {
    const int enough = std::min(kNoPathProbes, m_addresses);
    return m_probes >= enough && enough > 0 && m_noPath == m_probes;
}
