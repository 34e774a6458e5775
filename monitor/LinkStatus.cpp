// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/LinkStatus.h"

#include "format/Time.h"
#include "link/CFormat.h"
#include "monitor/VerdictText.h"
#include "res/Texts.h"

namespace {

// Two failed ticks in a row: one alone may be a collision or a late reply.
constexpr int kStaleAfterFailures = 2;

}  // namespace

void LinkStatus::PollTick(bool decoded, const ReplyVerdict& verdict, std::int64_t atMs) {
    if (decoded) {
        m_failedInRow = 0;
        m_stale = false;
        m_lastDecodedMs = atMs;
        m_lastTick = ReplyVerdict{FailureReason::None};
        return;
    }
    ++m_failedInRow;
    m_lastTick = verdict;
    if (verdict.reason == FailureReason::None) {
        m_lastTick->reason = FailureReason::NoReply;
    }
    if (m_failedInRow >= kStaleAfterFailures) {
        m_stale = true;
    }
}

void LinkStatus::SetLine(bool timerRunning, bool portOpen) {
    const bool wasPolling = Polling();
    m_timerRunning = timerRunning;
    m_portOpen = portOpen;
    if (!Polling()) {
        m_stale = true;
    } else if (!wasPolling) {
        // Polling again: the lamp waits for the first tick rather than show an old one.
        m_lastTick.reset();
    }
}

Lamp LinkStatus::CurrentLamp() const {
    if (!Polling() || !m_lastTick) {
        return Lamp::Off;
    }
    return m_lastTick->reason == FailureReason::None ? Lamp::Good : Lamp::Bad;
}

StripTexts LinkStatus::Texts(const std::string& ticks, const std::string& failed,
                             const std::string& share, int offsetSeconds, TextLookup lookup) const {
    StripTexts out;
    out.ticks = CFormat(lookup(texts::kStripTicks).c_str(), ticks.c_str());
    out.failed = CFormat(lookup(texts::kStripFailed).c_str(), failed.c_str());
    out.share = CFormat(lookup(texts::kStripShare).c_str(), share.c_str());
    out.lastReply = m_lastDecodedMs
                        ? CFormat(lookup(texts::kStripLastReply).c_str(),
                                  format::TimeOfDay(*m_lastDecodedMs, offsetSeconds).c_str())
                        : lookup(texts::kStripNoReplyYet);
    if (!m_portOpen || !m_timerRunning) {
        const std::string state =
            lookup(m_portOpen ? texts::kStripStopped : texts::kStripPortClosed);
        // The failure that may have ended polling (an unplugged adapter) stays readable.
        const bool lastFailed = m_lastTick && m_lastTick->reason != FailureReason::None;
        out.reason = lastFailed ? CFormat(lookup(texts::kStripLastFailure).c_str(), state.c_str(),
                                          FailureText(*m_lastTick, lookup).c_str())
                                : state;
    } else if (!m_lastTick) {
        out.reason = lookup(texts::kStripWaiting);
    } else if (m_lastTick->reason == FailureReason::None) {
        out.reason = lookup(texts::kStripHealthy);
    } else {
        out.reason = FailureText(*m_lastTick, lookup);
    }
    return out;
}
