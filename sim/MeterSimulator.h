// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/MeterModel.h"

// Faults the simulated line can show on demand.
enum class SimFault {
    None,
    Silence,       // no reply at all
    NoiseBefore,   // a few garbage bytes ahead of the reply
    Late,          // the reply starts after the late delay (default 400 ms)
    Split,         // the reply in two parts with a pause (default 400 ms) between them
    BadCrc,        // last CRC byte flipped
    OtherAddress,  // reply carries another slave address
    Exception,     // Modbus exception reply (server device failure, code 4)
    PortGone,      // the device disappears: the host's reads and writes fail
    Echo,          // each request comes back to the host before any reply, as from an
                   // adapter that echoes; counts every request heard, whatever its address
};

// How the line treats a master and a meter that talk at once. A pty carries both ways at
// once; an RS-485 pair does not.
enum class SimDuplex {
    Full,           // both arrive whole (the pty as it is)
    HalfDuplex,     // bytes that overlap garble both: the master reads garbage, the meter
                    // does not hear the request
    RxOffDuringTx,  // the master's adapter mutes its receiver while it sends: the meter's
                    // bytes sent meanwhile are lost, with no trace
};

// Meters on the master side of a pseudo-terminal, one line. The program under test opens
// DevicePath() like any serial device. Replies are paced at the meter's baud rate
// (11 bit times a character) after a short turnaround; a meter whose framing differs
// from the host's does not hear it.
class MeterSimulator {
public:
    explicit MeterSimulator(MeterIdentity identity = {});
    // Several meters on one line, each with its own register model; the pty starts at the
    // first one's framing. Give them distinct addresses.
    explicit MeterSimulator(const std::vector<MeterIdentity>& meters);
    ~MeterSimulator();
    MeterSimulator(const MeterSimulator&) = delete;
    MeterSimulator& operator=(const MeterSimulator&) = delete;

    // Opens the pty and starts the line thread. On failure returns false and sets *error.
    bool Start(std::string* error);
    void Stop();
    const std::string& DevicePath() const { return m_devicePath; }

    // The fault applies to the next `replies` requests addressed to a meter of the line (-1:
    // until changed). Silence and Exception leave the request undone; PortGone closes the line
    // instead of answering.
    void SetFault(SimFault fault, int replies = -1);
    // The same, but the fault waits for the next write request to a meter of the line (to
    // write register `reg`, when given) and applies from that request on: a program's reads
    // before its write pass, and one field of several can be made to fail.
    void SetFaultAtWrite(SimFault fault, int replies = -1,
                         std::optional<std::uint16_t> reg = std::nullopt);
    // The delay of a late reply and the pause inside a split one.
    void SetLateDelayMs(int ms);
    void SetTurnaroundMs(int ms);
    void SetDuplex(SimDuplex duplex);
    // The device disappears now, as if unplugged; returns once it is gone.
    void Unplug();

    // Thread-safe access to a register model: the first meter's, or meter `index`'s.
    void WithModel(const std::function<void(MeterModel&)>& action);
    void WithModel(std::size_t index, const std::function<void(MeterModel&)>& action);
    MeterIdentity Identity();
    MeterIdentity Identity(std::size_t index);
    std::size_t MeterCount() const;

    // A meter joins the line at its identity's place, `setup` applied to its model first; the
    // meters at `address` leave it (how many did). Both take effect between two frames of the
    // line and return once they have. Meters at one address all answer, and their replies
    // collide on the line as on a bus: bytes sent at once are garbled, the rest doubled.
    void Join(const MeterIdentity& identity, const std::function<void(MeterModel&)>& setup = {});
    int Leave(std::uint8_t address);
    // How many meters answer at `address` now.
    int MetersAt(std::uint8_t address);

    // Request frames heard at the meter's framing (complete, CRC-valid, any address), oldest
    // first; also those that arrived while the meter was still talking and went unanswered.
    std::vector<std::vector<std::uint8_t>> Heard();
    int RepliesSent() const { return m_replies.load(); }

private:
    void Run();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_devicePath;
    std::atomic<int> m_replies{0};
    std::thread m_thread;
};
