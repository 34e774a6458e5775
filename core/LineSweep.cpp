// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/LineSweep.h"

#include <algorithm>
#include <utility>

#include "core/ExchangeWait.h"
#include "link/CharacterTime.h"
#include "link/ModbusFrames.h"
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

SweepPlan::SweepPlan(std::vector<LineSetting> lines, int from, int to, std::uint32_t timeoutMs)
    : m_lines(std::move(lines)),
      m_from(from),
      m_to(std::max(from - 1, to)),
      m_timeoutMs(timeoutMs) {}

std::size_t SweepPlan::ProbeCount() const {
    return m_lines.size() * static_cast<std::size_t>(AddressesPerLine());
}

SweepPlan::Probe SweepPlan::At(std::size_t index) const {
    const auto perLine = static_cast<std::size_t>(std::max(AddressesPerLine(), 1));
    return {index / perLine, m_from + static_cast<int>(index % perLine)};
}

std::uint64_t SweepPlan::MsFrom(std::size_t index) const {
    if (index >= ProbeCount()) {
        return 0;
    }
    const auto perLine = static_cast<std::uint64_t>(AddressesPerLine());
    const Probe first = At(index);
    std::uint64_t ms = 0;
    for (std::size_t line = first.line; line < m_lines.size(); ++line) {
        const std::uint64_t probes =
            line == first.line ? perLine - static_cast<std::uint64_t>(first.address - m_from)
                               : perLine;
        ms += probes * SilentProbeMs(m_lines[line].baud, m_timeoutMs);
    }
    return ms;
}
