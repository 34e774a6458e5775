// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "meter/MeterMap.h"
#include "sim/SiteLoad.h"
#include "sim/ThreePhase.h"
#include "sim/WiringFaults.h"
#include "sim/WriteFaults.h"

// Line settings and identity of the simulated meter. Parity uses the host's index:
// 0 none, 1 odd, 2 even (the meter's register codes swap odd and even).
struct MeterIdentity {
    std::uint8_t address = 1;
    int baud = 9600;
    int parity = 0;
};

// Register model of the meter: the measurement block (41 registers at 0x0000), the
// system-parameter block (19 registers at 0x0300) and the write registers of the
// configuration commands. Pure: no I/O, no clock of its own.
class MeterModel {
public:
    explicit MeterModel(MeterIdentity identity = {});

    // A complete request frame (CRC already checked by the caller or not: it is checked here).
    // Returns the reply frame, or nullopt when the meter stays silent (other address, bad CRC,
    // broadcast). Line or address changes requested by the frame are held back until
    // CommitPending(), so the confirmation goes out at the old settings.
    std::optional<std::vector<std::uint8_t>> Handle(const std::uint8_t* frame, std::size_t length);
    void CommitPending();

    // Length of the request that starts with these bytes (needs 7 bytes for function 16),
    // or 0 when more bytes are needed to tell; -1 when the bytes cannot start a request.
    static int RequestLength(const std::uint8_t* data, std::size_t available);

    // The meter's baud rate codes 0..4 (1200..19200) and parity codes (0 none, 1 even, 2 odd);
    // -1 for a value the meter does not know.
    static int BaudOfCode(int code);
    static int CodeOfBaud(int baud);
    static int ParityOfCode(int code);
    static int CodeOfParity(int parity);

    // Live values move on by this many seconds (energies grow, values wander a little, the
    // totals wrap at 2^32 Wh). Steps that are not finite, not positive or longer than a day
    // are ignored.
    void Advance(double seconds);
    // Wiring faults of the site from now on; the live values follow at once. Turning
    // ptTenTimesTooSmall on sets the PT register to kMediumVoltagePt / 10 (the meter's
    // setting, so a PT write can put it right). The site is always wired for the meter's
    // wiring mode (register 0x0301; a code outside 0..5 is taken as 0).
    void SetWiringFaults(const WiringFaults& faults);
    const WiringFaults& ActiveWiringFaults() const { return m_wiringFaults; }
    // A steady load set by hand from now on (nullopt: the usual wandering one).
    void SetLoad(const std::optional<SiteLoad>& load);
    const std::optional<SiteLoad>& Load() const { return m_load; }
    // Writes to these registers are refused or forgotten from now on; any other request is
    // answered as before.
    void SetWriteFaults(const WriteFaults& faults) { m_writeFaults = faults; }
    const WriteFaults& ActiveWriteFaults() const { return m_writeFaults; }
    // What the meter shows now, before the registers round it.
    ThreePhaseState Live() const { return StateAt(m_seconds); }

    // Frozen: Advance moves nothing, and a new wiring mode shows only once unfrozen and
    // advanced, so a test can compare two polls value for value.
    void SetFrozen(bool frozen) { m_frozen = frozen; }
    bool Frozen() const { return m_frozen; }

    const MeterIdentity& Identity() const { return m_identity; }
    void SetIdentity(const MeterIdentity& identity) { m_identity = identity; }

    // Raw register access by read address (0x0000..0x0028, 0x0300..0x0312); other addresses
    // read 0 and ignore writes. Setting a live value (0x0000..0x0020) holds it there until
    // ReleaseRegisters(); setting an energy register changes that energy's total; setting the
    // address, parity or baud register changes the identity.
    std::uint16_t Register(std::uint16_t address) const;
    void SetRegister(std::uint16_t address, std::uint16_t value);
    void ReleaseRegisters();
    // The settings block's baud and parity registers hold these codes whatever the line, as on
    // a meter of another make that keeps its line settings elsewhere.
    void HoldLineRegisters(std::uint16_t baudCode, std::uint16_t parityCode) {
        m_lineCodes = {baudCode, parityCode};
    }

    // Settings as the system-parameter block holds them.
    std::uint16_t Pt() const;
    std::uint16_t Ct() const;
    std::uint8_t Wiring() const;
    std::uint8_t Accuracy() const;
    // Energies in Wh as raw 32-bit register values: forward active, reverse active,
    // forward reactive, reverse reactive.
    std::uint32_t Energy(int index) const;
    void SetEnergy(int index, std::uint32_t value);

private:
    void Refresh();              // recompute the measurement block from the phase model
    void RefreshUnlessFrozen();  // after a wiring write: the site follows the mode
    ThreePhaseState StateAt(double seconds) const;
    std::vector<std::uint8_t> Read(const std::uint8_t* frame);
    std::vector<std::uint8_t> WriteSingle(const std::uint8_t* frame, std::size_t length);
    std::vector<std::uint8_t> WriteTwo(const std::uint8_t* frame);
    std::vector<std::uint8_t> Write(const std::uint8_t* frame, std::size_t length);
    MeterIdentity& PendingIdentity();

    MeterIdentity m_identity;
    std::optional<MeterIdentity> m_pending;
    std::uint16_t m_measure[meter::kMeasureRegisters] = {};
    std::uint16_t m_system[meter::kSystemRegisters] = {};
    double m_energyWh[4] = {};
    double m_seconds = 0.0;
    std::uint64_t m_held = 0;  // bit n: measurement register n set by SetRegister
    bool m_frozen = false;
    std::optional<std::pair<std::uint16_t, std::uint16_t>> m_lineCodes;  // baud, parity
    WiringFaults m_wiringFaults;
    std::optional<SiteLoad> m_load;
    WriteFaults m_writeFaults;
};
