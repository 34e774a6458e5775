// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/CsvRows.h"

#include "link/CFormat.h"
#include "monitor/Quantities.h"

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
    return out;
}

std::string CsvNumber(double value) {
    // No "-0": a zero reads the same whatever its sign.
    if (value == 0.0) {
        return "0";
    }
    return CFormat("%.15g", value);
}

std::string CsvHeader() {
    std::string out = "timestamp,address,pt,ct";
    for (const Quantity& q : MeasuredQuantities()) {
        out += ',';
        out += CsvField(q.unit.empty() ? q.key : q.key + " [" + q.unit + "]");
    }
    out += ",reason\n";
    return out;
}

std::string CsvRow(const CsvTick& tick) {
    std::string out = CsvField(tick.timestamp);
    out += CFormat(",%d,%u,%u", tick.address, tick.pt, tick.ct);
    const std::size_t columns = MeasuredQuantities().size();
    for (std::size_t i = 0; i < columns; ++i) {
        out += ',';
        if (i < tick.values.size()) {
            out += CsvNumber(tick.values[i].value);
        }
    }
    out += ',';
    out += CsvField(tick.reason);
    out += '\n';
    return out;
}
