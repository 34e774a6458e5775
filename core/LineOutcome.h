// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/MeterLink.h"
#include "core/PortChoice.h"
#include "link/PortError.h"
#include "meter/Reading.h"

// What the window's line hands back from its work: values only, so that the window can show
// them wherever the work ran.

// One exchange as the window shows it.
struct ExchangeReport {
    TransactionResult result;
    std::string requestTrace;  // the request's trace (edit 1021)
    bool collected = false;    // result.count is the count of a collection
    // The first bytes of the receive buffer afterwards, whatever they hold: the commands read
    // a reply's value where one starting the buffer has it.
    std::array<std::uint8_t, 8> head{};
    // A command's exchange that searched: the reply found, whole.
    std::vector<std::uint8_t> reply{};
};

// A command's request, built by the caller and sent as it stands.
struct ExchangeRequest {
    std::vector<std::uint8_t> frame;
    TransactionOptions options;
};

// The two alarm status bytes behind a measurement reply that starts the buffer.
struct AlarmBytes {
    std::uint8_t voltage = 0;
    std::uint8_t current = 0;
};

// What a timer-1 tick asks of the line.
struct PollRequest {
    std::uint8_t address = 0;
    int baud = 9600;
    // The settings in force when this tick's settings read finds nothing.
    meter::SettingsBlock known{};
    int powerScale = meter::kPowerScaleAfterSettingsRead;
    // Set while a port lost in use is tried again, once, before the reads.
    std::optional<PortChoice> retry;
};

// The outcome of one timer-1 tick: the verdict of each read, the blocks, the reading, and
// (filled in by the window as it applies them) the counts after the tick.
struct PollOutcome {
    bool reopened = false;  // the lost port opened again at the tick's start
    ExchangeReport settings;
    std::optional<std::array<std::uint8_t, 38>> settingsData;
    ExchangeReport measurement;
    // The settings the reads used: the block this tick read, else the known ones; the window
    // sets them to what it knows after the tick, and whether any settings block has come.
    meter::SettingsBlock settingsInForce{};
    bool settingsKnown = false;
    std::optional<meter::Reading> reading;
    std::optional<AlarmBytes> alarms;  // only when the collection reached them
    std::string receiveTrace;          // the first 85 bytes of the buffer, for edit 1022
    std::optional<PortError> portError;

    long long ticks = 0;
    long long replies = 0;
    std::int64_t atMs = 0;  // wall time the outcome was applied
    int utcOffsetSeconds = 0;

    bool Decoded() const { return reading.has_value(); }
    const ReplyVerdict& Verdict() const { return measurement.result.verdict; }
    // The most bytes a search of the tick passed over before the reply it found (noise, an
    // echo, late bytes): 0 on a clean line.
    int SkippedBytes() const {
        return std::max<int>({settings.result.found, measurement.result.found, 0});
    }
};

// What a timer-2 tick asks of the line, and its outcome.
struct ProbeRequest {
    std::uint8_t address = 0;
    int baud = 9600;
    std::optional<PortChoice> retry;  // a lost port to open again first
};

struct ProbeOutcome {
    bool reopened = false;
    bool probed = false;  // false while the port is still away: the scan waits
    ExchangeReport probe;
    std::optional<PortError> portError;
};

// A port step: opening, closing, new line settings, a flush.
struct PortOutcome {
    bool ok = true;
    std::optional<PortError> portError;
};
