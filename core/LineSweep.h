// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// A search for a meter whose address and line settings are unknown: one probe (a read of
// the first settings register) at each address of a range, one line setting after another,
// the commonest settings first. meterctl scan and the window's search share it.

// The host's line: baud rate and parity index (0 none, 1 odd, 2 even).
struct LineSetting {
    int baud = 9600;
    int parity = 0;

    bool operator==(const LineSetting&) const = default;
};

// All fifteen, commonest first: 9600 N, 9600 E, 19200 N, 19200 E, 4800 N, 4800 E, then odd
// parity at those rates, then 2400 and 1200.
std::span<const LineSetting> LineSettingsCommonestFirst();

// The settings of `bauds` x `parities`, in the commonest-first order whatever the order given.
std::vector<LineSetting> SweepLineSettings(std::span<const int> bauds,
                                           std::span<const int> parities);

// The wait for a probe's reply after the request has left (the framed wait of `timeoutMs`).
std::uint32_t ProbeWaitMs(int baud, std::uint32_t timeoutMs);
// What a probe that nobody answers takes: the request on the wire, then the wait.
std::uint32_t SilentProbeMs(int baud, std::uint32_t timeoutMs);

// The probes of a search in the order they are made: every address from..to at the first
// line setting, then at the next.
class SweepPlan {
public:
    SweepPlan(std::vector<LineSetting> lines, int from, int to, std::uint32_t timeoutMs);

    struct Probe {
        std::size_t line;  // index into Lines()
        int address;
    };

    std::size_t ProbeCount() const;
    Probe At(std::size_t index) const;
    const std::vector<LineSetting>& Lines() const { return m_lines; }
    int AddressesPerLine() const { return m_to - m_from + 1; }

    // The time of the probes from `index` to the end when none is answered: the time left
    // before probe `index` goes out, or the whole search for index 0.
    std::uint64_t MsFrom(std::size_t index) const;

private:
    std::vector<LineSetting> m_lines;
    int m_from;
    int m_to;
    std::uint32_t m_timeoutMs;
};
