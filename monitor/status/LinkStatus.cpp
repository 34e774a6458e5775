// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/status/LinkStatus.h"

#include "format/Time.h"
#include "link/CFormat.h"
#include "monitor/MeterTexts.h"
#include "res/Texts.h"
#include "words/ReasonWords.h"

namespace {

// Two failed ticks in a row: one alone may be a collision or a late reply.
constexpr int kStaleAfterFailures = 2;

// The probe that ends each pass over the addresses (1 to 254, then 0).
constexpr int kLastAddressOfAPass = 0;

// Polls in a row without a reply after which the meter is more likely elsewhere (another
// address or line setting) than briefly away: a few seconds, not a pass of 轮询地址.
constexpr int kSilentPollsForAdvice = 5;

bool Silent(const ReplyVerdict& verdict) {
    return verdict.reason == FailureReason::NoReply ||
           (verdict.reason == FailureReason::Exception &&
            verdict.exceptionCode == kGatewayTargetFailed);
}

}  // namespace

void LinkStatus::PollTick(bool decoded, const ReplyVerdict& verdict, std::int64_t atMs,
                          int skippedBytes) {
    ++m_polls;
    if (decoded) {
        m_failedInRow = 0;
        m_silentInRow = 0;
        m_stale = false;
        m_lastDecodedMs = atMs;
        m_lastTick = ReplyVerdict{FailureReason::None};
        m_skipped = skippedBytes;
        return;
    }
    ++m_failed;
    ++m_failedInRow;
    m_silentInRow = Silent(verdict) ? m_silentInRow + 1 : 0;
    m_skipped = 0;
    m_lastTick = verdict;
    if (verdict.reason == FailureReason::None) {
        m_lastTick->reason = FailureReason::NoReply;
    }
    if (m_failedInRow >= kStaleAfterFailures) {
        m_stale = true;
    }
}

void LinkStatus::ScanStarted() {
    m_probes = 0;
    m_found.reset();
    m_silentPasses = 0;
}

void LinkStatus::ProbeTick(int address, bool found) {
    ++m_probes;
    if (found) {
        m_found = address;
    } else if (address == kLastAddressOfAPass) {
        ++m_silentPasses;
    }
}

void LinkStatus::SetLine(bool timerRunning, bool portOpen, bool scanning) {
    const bool wasPolling = Polling();
    m_timerRunning = timerRunning;
    m_portOpen = portOpen;
    m_scanning = scanning;
    if (!Polling()) {
        m_stale = true;
    } else if (!wasPolling) {
        // Polling again: the lamp waits for the first tick rather than show an old one, and
        // what the scan found has been taken.
        m_lastTick.reset();
        m_found.reset();
    }
}

void LinkStatus::SetLineSettings(int baud, int parity) {
    m_baud = baud;
    m_parity = parity;
}

void LinkStatus::ResetCounts() {
    m_polls = 0;
    m_failed = 0;
    m_probes = 0;
}

Lamp LinkStatus::CurrentLamp() const {
    if (!Polling() || !m_lastTick) {
        return Lamp::Off;
    }
    if (m_lastTick->reason != FailureReason::None) {
        return Lamp::Bad;
    }
    return m_skipped > 0 ? Lamp::Skipped : Lamp::Good;
}

std::string LinkStatus::SilentPassText(TextLookup lookup) const {
    // The advice is where the commissioning sweep, once there, is named as well.
    return CFormat(lookup(texts::kStripSilentPass).c_str(), m_baud,
                   lookup(ParityWord(m_parity)).c_str(), lookup(texts::kAdviceSilentPass).c_str());
}

std::string LinkStatus::SilentPollsText(TextLookup lookup) const {
    return CFormat(
        lookup(m_network ? texts::kStripSilentPollsGateway : texts::kStripSilentPolls).c_str(),
        m_silentInRow, m_baud, lookup(ParityWord(m_parity)).c_str());
}

std::string LinkStatus::Reason(TextLookup lookup) const {
    if (m_portOpen && m_timerRunning) {
        if (!m_lastTick) {
            return lookup(texts::kStripWaiting);
        }
        if (m_silentInRow >= kSilentPollsForAdvice) {
            return SilentPollsText(lookup);
        }
        if (m_lastTick->reason != FailureReason::None) {
            return FailureText(*m_lastTick, lookup);
        }
        return m_skipped > 0 ? CFormat(lookup(texts::kStripSkipped).c_str(), m_skipped)
                             : lookup(texts::kStripHealthy);
    }
    if (m_portOpen && m_scanning) {
        // Through a gateway 轮询地址's wait may be shorter than the gateway's round trip.
        if (m_network) {
            return lookup(texts::kStripScanningGateway);
        }
        return m_silentPasses > 0 ? SilentPassText(lookup) : lookup(texts::kStripScanning);
    }
    if (m_portOpen && m_found) {
        return CFormat(lookup(texts::kStripFound).c_str(), *m_found);
    }
    const char* closed = m_network ? texts::kStripGatewayClosed : texts::kStripPortClosed;
    const std::string state = lookup(m_portOpen ? texts::kStripStopped : closed);
    // The failure that may have ended polling (an unplugged adapter) stays readable.
    const bool lastFailed = m_lastTick && m_lastTick->reason != FailureReason::None;
    return lastFailed ? CFormat(lookup(texts::kStripLastFailure).c_str(), state.c_str(),
                                FailureText(*m_lastTick, lookup).c_str())
                      : state;
}

StripTexts CountTexts(long long polls, long long failed, TextLookup lookup) {
    StripTexts out;
    out.ticks = CFormat(lookup(texts::kStripTicks).c_str(), polls);
    out.failed = CFormat(lookup(texts::kStripFailed).c_str(), failed);
    const double share =
        polls > 0 ? static_cast<double>(failed) * 100.0 / static_cast<double>(polls) : 0.0;
    out.share = CFormat(lookup(texts::kStripShare).c_str(), share);
    return out;
}

StripTexts LinkStatus::Texts(int offsetSeconds, TextLookup lookup) const {
    StripTexts out = CountTexts(m_polls, m_failed, lookup);
    if (m_probes > 0) {
        out.probes = CFormat(lookup(texts::kStripProbes).c_str(), m_probes);
    }
    out.lastReply = m_lastDecodedMs
                        ? CFormat(lookup(texts::kStripLastReply).c_str(),
                                  format::TimeOfDay(*m_lastDecodedMs, offsetSeconds).c_str())
                        : lookup(texts::kStripNoReplyYet);
    out.reason = Reason(lookup);
    switch (CurrentLamp()) {
        case Lamp::Good:
            out.lampTip = lookup(texts::kLampGood);
            break;
        case Lamp::Skipped:
            out.lampTip = CFormat(lookup(texts::kStripSkipped).c_str(), m_skipped);
            break;
        case Lamp::Bad:
            out.lampTip = lookup(texts::kLampBad);
            break;
        case Lamp::Off:
            out.lampTip = lookup(m_network ? texts::kLampOffGateway : texts::kLampOff);
            break;
    }
    return out;
}
