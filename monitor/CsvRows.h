// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "meter/MeasurementDecoder.h"

// The log file's rows: one per timer-1 tick, numbers with '.' whatever the locale, the unit in
// the column header, reverse energies positive as the meter counts them. Each row ends in a
// line break.

// "timestamp,address,pt,ct,voltage_a [V],...,reason"
std::string CsvHeader();

struct CsvTick {
    std::string timestamp;  // ISO 8601 with milliseconds and offset
    int address = 0;
    unsigned pt = 1;
    unsigned ct = 1;
    // The 34 decoded values in the order of the header; empty for a failed tick.
    std::vector<Measurement> values;
    std::string reason;  // why the tick decoded nothing; empty otherwise
};
std::string CsvRow(const CsvTick& tick);

// A number as the log writes it: up to 15 significant digits (beyond the noise of the
// arithmetic, within what a double holds), an exponent only from 1e15 on.
std::string CsvNumber(double value);
// A field quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);
