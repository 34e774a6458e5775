// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/LineSweep.h"

#include <algorithm>
#include <utility>

#include "core/ExchangeWait.h"
#include "link/CharacterTime.h"
#include "link/ModbusFrames.h"
#include "meter/MeterCommands.h"
#include "meter/MeterMap.h"

namespace {

constexpr int kNone = 0;
constexpr int kOdd = 1;
constexpr int kEven = 2;

// Meters leave the factory at 9600 or 19200, no parity or even (the Modbus default); 4800
// follows, odd parity and the slow rates are rare.
constexpr LineSetting kCommonestFirst[] = {
    {9600, kNone}, {9600, kEven}, {19200, kNone}, {19200, kEven}, {4800, kNone},
    {4800, kEven}, {9600, kOdd},  {19200, kOdd},  {4800, kOdd},   {2400, kNone},
    {2400, kEven}, {2400, kOdd},  {1200, kNone},  {1200, kEven},  {1200, kOdd},
};

constexpr int kProbeRequestLength = 8;

}  // namespace

std::span<const LineSetting> LineSettingsCommonestFirst() {
    return kCommonestFirst;
}

LineSetting FactoryLineSetting() {
    // What the factory initialisation writes is what the factory left.
    LineSetting line{9600, kNone};
    for (const SequenceStep& step : FactoryInitSequence()) {
        if (step.reg == reg::kBaud) {
            line.baud = meter::BaudOfCode(step.value).value_or(line.baud);
        } else if (step.reg == reg::kParity) {
            line.parity = meter::ParityOfCode(step.value).value_or(line.parity);
        }
    }
    return line;
}

std::vector<LineSetting> SweepLineSettings(std::span<const int> bauds,
                                           std::span<const int> parities) {
    std::vector<LineSetting> lines;
    for (const LineSetting& line : kCommonestFirst) {
        if (std::find(bauds.begin(), bauds.end(), line.baud) != bauds.end() &&
            std::find(parities.begin(), parities.end(), line.parity) != parities.end()) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::uint32_t ProbeWaitMs(int baud, std::uint32_t timeoutMs) {
    return FramedWaitMs(timeoutMs, ReadReplyLength(meter::kProbeRegisters), baud);
}

std::uint32_t SilentProbeMs(int baud, std::uint32_t timeoutMs) {
    return CharactersMs(kProbeRequestLength, baud) + ProbeWaitMs(baud, timeoutMs);
}

SweepPlan::SweepPlan(std::vector<LineSetting> lines, int from, int to, std::uint32_t timeoutMs,
                     std::span<const SweepPlace> known)
    : m_lines(std::move(lines)),
      m_from(from),
      m_to(std::max(from - 1, to)),
      m_timeoutMs(timeoutMs) {
    const auto perLine = static_cast<std::size_t>(AddressesPerLine());
    // probed[line * perLine + address - from]
    std::vector<bool> probed(m_lines.size() * perLine, false);
    const auto add = [&](std::size_t line, int address) {
        if (address < m_from || address > m_to) {
            return;
        }
        const std::size_t slot = line * perLine + static_cast<std::size_t>(address - m_from);
        if (!probed[slot]) {
            probed[slot] = true;
            m_probes.push_back({line, address});
        }
    };
    const auto lineIndex = [&](const LineSetting& line) {
        return static_cast<std::size_t>(std::find(m_lines.begin(), m_lines.end(), line) -
                                        m_lines.begin());
    };
    const std::size_t factory = lineIndex(FactoryLineSetting());
    if (factory < m_lines.size()) {
        add(factory, kFactoryAddress);
    }
    for (std::size_t line = 0; line < m_lines.size(); ++line) {
        add(line, kFactoryAddress);
    }
    for (const SweepPlace& place : known) {
        if (const std::size_t line = lineIndex(place.line); line < m_lines.size()) {
            add(line, place.address);
        }
    }
    m_likely = m_probes.size();
    for (std::size_t line = 0; line < m_lines.size(); ++line) {
        for (int address = m_from; address <= m_to; ++address) {
            add(line, address);
        }
    }
    SumTimes();
}

SweepPlan::Probe SweepPlan::At(std::size_t index) const {
    return index < m_probes.size() ? m_probes[index] : Probe{0, 0};
}

void SweepPlan::SetSilentProbeMs(std::uint32_t ms) {
    m_fixedProbeMs = ms;
    SumTimes();
}

std::uint32_t SweepPlan::SilentMs(std::size_t index) const {
    if (index >= m_probes.size()) {
        return 0;
    }
    return m_fixedProbeMs != 0 ? m_fixedProbeMs
                               : SilentProbeMs(m_lines[m_probes[index].line].baud, m_timeoutMs);
}

void SweepPlan::SumTimes() {
    m_msFrom.assign(m_probes.size() + 1, 0);
    for (std::size_t i = m_probes.size(); i-- > 0;) {
        m_msFrom[i] = m_msFrom[i + 1] + SilentMs(i);
    }
}

std::uint64_t SweepPlan::MsFrom(std::size_t index) const {
    return index < m_msFrom.size() ? m_msFrom[index] : 0;
}
