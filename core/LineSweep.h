// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// A search for a meter whose address and line settings are unknown: one probe (a read of
// the first settings register) at each address of a range and line setting, the likely
// places first. meterctl scan and the window's search share it.

// The host's line: baud rate and parity index (0 none, 1 odd, 2 even).
struct LineSetting {
    int baud = 9600;
    int parity = 0;

    bool operator==(const LineSetting&) const = default;
};

// All fifteen, commonest first: 9600 N, 9600 E, 19200 N, 19200 E, 4800 N, 4800 E, then odd
// parity at those rates, then 2400 and 1200.
std::span<const LineSetting> LineSettingsCommonestFirst();

// The line a meter leaves the factory with (and factory initialisation restores), at
// address 1.
LineSetting FactoryLineSetting();
inline constexpr int kFactoryAddress = 1;

// The settings of `bauds` x `parities`, in the commonest-first order whatever the order given.
std::vector<LineSetting> SweepLineSettings(std::span<const int> bauds,
                                           std::span<const int> parities);

// The wait for a probe's reply after the request has left (the framed wait of `timeoutMs`).
std::uint32_t ProbeWaitMs(int baud, std::uint32_t timeoutMs);
// A probe's wait through a gateway on the network, which answers for the meter behind it
// (often exception 11 after a second of its own) or not at all.
inline constexpr std::uint32_t kGatewayProbeWaitMs = 1500;
// A gateway that gives exception 10 for each of this many first probes has no path to the
// meters' line: the search stops there.
inline constexpr int kNoPathProbes = 3;

// What a probe that nobody answers takes: the request on the wire, then the wait.
std::uint32_t SilentProbeMs(int baud, std::uint32_t timeoutMs);

// A place a meter may answer at.
struct SweepPlace {
    LineSetting line;
    int address = 0;

    bool operator==(const SweepPlace&) const = default;
};

// The probes of a search in the order they are made. Where a meter most likely is comes
// first: address 1 at the factory line, address 1 at every other line, then the places
// given as known (a meter written there before), then every address from..to at one line
// after another. No place is probed twice; only lines and addresses asked for are probed.
class SweepPlan {
public:
    SweepPlan(std::vector<LineSetting> lines, int from, int to, std::uint32_t timeoutMs,
              std::span<const SweepPlace> known = {});

    struct Probe {
        std::size_t line;  // index into Lines()
        int address;
    };

    std::size_t ProbeCount() const { return m_probes.size(); }
    Probe At(std::size_t index) const;
    const std::vector<LineSetting>& Lines() const { return m_lines; }
    int AddressesPerLine() const { return m_to - m_from + 1; }
    // How many probes come before the sweep (address 1 and the known places).
    std::size_t LikelyCount() const { return m_likely; }

    // Every probe takes `ms` when nobody answers, whatever the line: a gateway's wait, which
    // follows the gateway and not the wire.
    void SetSilentProbeMs(std::uint32_t ms);

    // The time of the probes from `index` to the end when none is answered: the time left
    // before probe `index` goes out, or the whole search for index 0.
    std::uint64_t MsFrom(std::size_t index) const;
    // What probe `index` takes when nobody answers it.
    std::uint32_t SilentMs(std::size_t index) const;

private:
    void SumTimes();

    std::vector<LineSetting> m_lines;
    int m_from;
    int m_to;
    std::uint32_t m_timeoutMs;
    std::vector<Probe> m_probes;
    std::size_t m_likely = 0;
    std::uint32_t m_fixedProbeMs = 0;     // 0: each line's own
    std::vector<std::uint64_t> m_msFrom;  // m_msFrom[i]: probes i..end; one more, 0, at the end
};
