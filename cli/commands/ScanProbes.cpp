// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/ScanProbes.h"

#include <thread>

#include "core/ExchangeWait.h"
#include "core/LineSweep.h"
#include "core/MeterLink.h"
#include "link/CharacterTime.h"
#include "link/ModbusFrames.h"
#include "meter/MeterMap.h"

namespace cli {

namespace {

// A quick probe reads three registers: its reply (11 characters) outlasts the request (8) by
// more than two, so a late reply can never hide wholly behind a request on a line whose
// adapter is deaf while it sends; some of it always gets through to be seen.
constexpr std::uint16_t kQuickProbeRegisters = 3;
constexpr int kRequestLength = 8;
constexpr std::uint32_t kShortWaitMarginMs = 30;
// How late a reply may come after its request has left: a slow meter's turnaround.
constexpr std::uint32_t kLateReplyMs = 300;

std::uint32_t WindowMs(int baud) {
    return kLateReplyMs + CharactersMs(kRequestLength, baud) +
           CharactersMs(ReadReplyLength(kQuickProbeRegisters), baud) +
           MeterLink::InterFrameSilenceMs(baud);
}

// Long enough for the rest of a late reply to leave the wire, so that the first probe gone
// back over does not meet it.
void AwaitQuiet(int baud) {
    std::this_thread::sleep_for(
        std::chrono::milliseconds(CharactersMs(ReadReplyLength(kQuickProbeRegisters), baud) +
                                  MeterLink::InterFrameSilenceMs(baud)));
}

}  // namespace

ProbeAnswer JudgeProbe(const ExchangeOutcome& probe) {
    if (probe.ok) {
        return ProbeAnswer::Meter;
    }
    if (probe.verdict.reason == FailureReason::Exception) {
        switch (probe.verdict.exceptionCode) {
            case kGatewayTargetFailed:
                return ProbeAnswer::Nobody;
            case kGatewayPathUnavailable:
                return ProbeAnswer::NoPath;
            default:
                return ProbeAnswer::Meter;
        }
    }
    return probe.verdict.reason == FailureReason::NoReply && probe.stray == 0
               ? ProbeAnswer::Nobody
               : ProbeAnswer::Garbled;
}

ExchangeOutcome NormalProbe(MeterSession& session, std::uint8_t address, std::uint32_t timeoutMs,
                            int retries) {
    return session.Read(address, meter::kSystemBlock, meter::kProbeRegisters, timeoutMs, retries);
}

QuickProbes::QuickProbes(MeterSession& session, std::uint32_t normalTimeoutMs)
    : m_session(session), m_timeoutMs(normalTimeoutMs) {}

std::uint32_t QuickProbes::ShortWaitMs(int baud) {
    return CharactersMs(ReadReplyLength(kQuickProbeRegisters), baud) + kShortWaitMarginMs;
}

bool QuickProbes::Worth(int baud) const {
    return FramedWaitMs(ShortWaitMs(baud), ReadReplyLength(kQuickProbeRegisters), baud) <
           ProbeWaitMs(baud, m_timeoutMs);
}

std::vector<QuickProbes::Answer> QuickProbes::Probe(std::size_t index, std::uint8_t address) {
    const auto now = std::chrono::steady_clock::now();
    const auto window = std::chrono::milliseconds(WindowMs(m_session.Baud()));
    while (!m_recent.empty() && m_recent.front().at < now - window) {
        m_recent.pop_front();
    }
    m_recent.push_back({index, address, now});
    const ExchangeOutcome quick = m_session.Read(address, meter::kSystemBlock, kQuickProbeRegisters,
                                                 ShortWaitMs(m_session.Baud()), 0);
    if (quick.portError) {
        return {{index, address, quick}};
    }
    const ProbeAnswer answer = JudgeProbe(quick);
    if (answer == ProbeAnswer::Nobody) {
        return {};
    }
    if (answer == ProbeAnswer::Meter && quick.stray == 0) {
        // Taken only when it answers again at the normal wait.
        ExchangeOutcome confirmed = NormalProbe(m_session, address, m_timeoutMs, 0);
        if (confirmed.portError || JudgeProbe(confirmed) == ProbeAnswer::Meter) {
            return {{index, address, std::move(confirmed)}};
        }
    }
    ++m_wentBack;
    std::vector<Sent> sent(m_recent.begin(), m_recent.end());
    m_recent.clear();
    return Again(sent);
}

std::vector<QuickProbes::Answer> QuickProbes::Settle() {
    std::vector<Sent> sent(m_recent.begin(), m_recent.end());
    m_recent.clear();
    return Again(sent);
}

std::vector<QuickProbes::Answer> QuickProbes::Again(const std::vector<Sent>& sent) {
    std::vector<Answer> answers;
    if (!sent.empty()) {
        AwaitQuiet(m_session.Baud());
    }
    for (const Sent& probe : sent) {
        answers.push_back(
            {probe.index, probe.address, NormalProbe(m_session, probe.address, m_timeoutMs, 0)});
        if (answers.back().outcome.portError) {
            break;
        }
    }
    return answers;
}

}  // namespace cli
