// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "sim/MeterModel.h"
#include "sim/MeterSimulator.h"

// Meters joining and leaving a running line: metersim's commands on standard input, one a
// line, and meters that join one after another as the ones before leave address 1.

struct JoinCommand {
    enum class Kind { Join, Leave, Bad };
    Kind kind = Kind::Bad;
    MeterIdentity identity;  // join: where the meter talks; leave: the address
    std::string error;       // bad: what is wrong
};

// "join [ADDR [BAUD [PARITY]]]" (1 9600 none), "leave ADDR".
JoinCommand ParseJoinCommand(std::string_view line);

class JoinCommands {
public:
    // `setup` makes a joining meter like the others of the line (wiring, faults, load);
    // answers go to `out`, mistakes to `err`.
    JoinCommands(MeterSimulator& simulator, std::function<void(MeterModel&)> setup, std::FILE* out,
                 std::FILE* err);
    ~JoinCommands();
    JoinCommands(const JoinCommands&) = delete;
    JoinCommands& operator=(const JoinCommands&) = delete;

    // From now on, `seconds` after address 1 of the line is left (a meter moved away or
    // left), a meter joins there, `count` times (-1: without end).
    void JoinEvery(double seconds, int count, const MeterIdentity& at);
    // Reads commands from `fd` (its end only stops the reading) until Stop().
    void Start(int fd);
    void Stop();

    // Runs one command line and answers it.
    void Run(std::string_view line);

private:
    void Loop(int fd);
    void Joined(const MeterIdentity& identity);

    MeterSimulator& m_simulator;
    std::function<void(MeterModel&)> m_setup;
    std::FILE* m_out;
    std::FILE* m_err;
    std::optional<double> m_everySeconds;
    int m_joinsLeft = 0;
    MeterIdentity m_joinAt;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};
