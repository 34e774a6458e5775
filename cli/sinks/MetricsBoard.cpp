// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sinks/MetricsBoard.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <iterator>

#include "meter/MeasurementDecoder.h"
#include "meter/Units.h"
#include "words/ReasonWords.h"

namespace cli {

namespace {

// Names after Prometheus' rules: base units, plural, counters ending in _total. Reactive and
// apparent power keep their own units, var and volt-ampere: both are watts by dimension, and
// a watt would hide which power a series is. Energies are in joules (1 Wh = 3600 J), the
// reactive ones in var seconds to match (1 varh = 3600 var s).
struct Family {
    std::string_view name;
    std::string_view type;
    std::string_view help;
    std::string_view label;  // empty: the meter label alone
    meter::Unit unit;        // the meter's unit of its quantities
    double scale;            // from that unit to the metric's
};

constexpr Family kFamilies[] = {
    {"metermonitor_voltage_volts", "gauge", "Phase voltage; phase mean is the mean of a, b, c.",
     "phase", meter::Unit::Volt, 1.0},
    {"metermonitor_line_voltage_volts", "gauge",
     "Line-to-line voltage; pair mean is the mean of ab, bc, ca.", "pair", meter::Unit::Volt, 1.0},
    {"metermonitor_current_amperes", "gauge", "Phase current; phase mean is the mean of a, b, c.",
     "phase", meter::Unit::Ampere, 1.0},
    {"metermonitor_zero_sequence_current_amperes", "gauge", "Zero-sequence current.", "",
     meter::Unit::Ampere, 1.0},
    {"metermonitor_active_power_watts", "gauge",
     "Active power; phase total is the meter's sum of a, b, c.", "phase", meter::Unit::Watt, 1.0},
    {"metermonitor_reactive_power_vars", "gauge",
     "Reactive power in var; phase total is the meter's sum of a, b, c.", "phase", meter::Unit::Var,
     1.0},
    {"metermonitor_apparent_power_volt_amperes", "gauge",
     "Apparent power in VA; phase total is the meter's sum of a, b, c.", "phase",
     meter::Unit::VoltAmpere, 1.0},
    {"metermonitor_power_factor_ratio", "gauge", "Power factor; phase total is the meter's own.",
     "phase", meter::Unit::None, 1.0},
    {"metermonitor_frequency_hertz", "gauge", "Line frequency.", "", meter::Unit::Hertz, 1.0},
    {"metermonitor_active_energy_import_joules_total", "counter",
     "Active energy imported, the meter's forward total (1 Wh = 3600 J).", "",
     meter::Unit::WattHour, 3600.0},
    {"metermonitor_active_energy_export_joules_total", "counter",
     "Active energy exported, the meter's reverse total (1 Wh = 3600 J).", "",
     meter::Unit::WattHour, 3600.0},
    {"metermonitor_reactive_energy_import_var_seconds_total", "counter",
     "Reactive energy imported, the meter's forward total (1 varh = 3600 var s).", "",
     meter::Unit::VarHour, 3600.0},
    {"metermonitor_reactive_energy_export_var_seconds_total", "counter",
     "Reactive energy exported, the meter's reverse total (1 varh = 3600 var s).", "",
     meter::Unit::VarHour, 3600.0},
};

enum FamilyIndex {
    kVoltage,
    kLineVoltage,
    kCurrent,
    kZeroSequence,
    kActivePower,
    kReactivePower,
    kApparentPower,
    kPowerFactor,
    kFrequency,
    kActiveImport,
    kActiveExport,
    kReactiveImport,
    kReactiveExport,
};

struct Series {
    std::string_view key;
    FamilyIndex family;
    std::string_view labelValue;
};

constexpr Series kSeries[] = {
    {"voltage_a", kVoltage, "a"},
    {"voltage_b", kVoltage, "b"},
    {"voltage_c", kVoltage, "c"},
    {"voltage_mean", kVoltage, "mean"},
    {"line_voltage_ab", kLineVoltage, "ab"},
    {"line_voltage_bc", kLineVoltage, "bc"},
    {"line_voltage_ca", kLineVoltage, "ca"},
    {"line_voltage_mean", kLineVoltage, "mean"},
    {"current_a", kCurrent, "a"},
    {"current_b", kCurrent, "b"},
    {"current_c", kCurrent, "c"},
    {"current_mean", kCurrent, "mean"},
    {"current_zero_sequence", kZeroSequence, ""},
    {"active_power_a", kActivePower, "a"},
    {"active_power_b", kActivePower, "b"},
    {"active_power_c", kActivePower, "c"},
    {"active_power_total", kActivePower, "total"},
    {"reactive_power_a", kReactivePower, "a"},
    {"reactive_power_b", kReactivePower, "b"},
    {"reactive_power_c", kReactivePower, "c"},
    {"reactive_power_total", kReactivePower, "total"},
    {"apparent_power_a", kApparentPower, "a"},
    {"apparent_power_b", kApparentPower, "b"},
    {"apparent_power_c", kApparentPower, "c"},
    {"apparent_power_total", kApparentPower, "total"},
    {"power_factor_a", kPowerFactor, "a"},
    {"power_factor_b", kPowerFactor, "b"},
    {"power_factor_c", kPowerFactor, "c"},
    {"power_factor_total", kPowerFactor, "total"},
    {"frequency", kFrequency, ""},
    {"active_energy_forward", kActiveImport, ""},
    {"active_energy_reverse", kActiveExport, ""},
    {"reactive_energy_forward", kReactiveImport, ""},
    {"reactive_energy_reverse", kReactiveExport, ""},
};

// Whether a watch poll can fail for the reason: every one but a broadcast's, which it never
// polls.
bool PollCanFail(FailureReason reason) {
    return reason != FailureReason::None && reason != FailureReason::Broadcast;
}

// The family of each of the 34 in column order, or none for a key without a row.
const std::vector<const Series*>& SeriesOfColumns() {
    static const std::vector<const Series*> series = [] {
        std::vector<const Series*> out;
        for (const MeasurementColumn& column : MeasurementColumns()) {
            const auto row = std::find_if(std::begin(kSeries), std::end(kSeries),
                                          [&](const Series& s) { return s.key == column.key; });
            const bool fits =
                row != std::end(kSeries) &&
                meter::SpellingOf(kFamilies[row->family].unit).key == std::string_view(column.unit);
            out.push_back(fits ? &*row : nullptr);
        }
        return out;
    }();
    return series;
}

// Go's ParseFloat reads these; the shortest text that reads back as the same double.
void AppendNumber(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "+Inf" : "-Inf";
        return;
    }
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, ec == std::errc() ? end : buffer);
}

void AppendHead(std::string& out, std::string_view name, std::string_view type,
                std::string_view help) {
    out.append("# HELP ").append(name).append(" ").append(help).append("\n");
    out.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

// name{meter="...",label="..."} value
void AppendSample(std::string& out, std::string_view name, std::string_view meter,
                  std::string_view label, std::string_view labelValue, double value) {
    out.append(name).append("{meter=\"").append(EscapedLabelValue(meter)).append("\"");
    if (!label.empty()) {
        out.append(",").append(label).append("=\"").append(EscapedLabelValue(labelValue));
        out.append("\"");
    }
    out.append("} ");
    AppendNumber(out, value);
    out.append("\n");
}

}  // namespace

const std::vector<QuantityMetric>& QuantityMetrics() {
    static const std::vector<QuantityMetric> metrics = [] {
        std::vector<QuantityMetric> out;
        const auto columns = MeasurementColumns();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Series* series = SeriesOfColumns()[i];
            if (series == nullptr) {
                continue;
            }
            const Family& family = kFamilies[series->family];
            out.push_back(
                {series->key, family.name, family.label, series->labelValue, family.scale});
        }
        return out;
    }();
    return metrics;
}

void MetricsBoard::Record(const WatchEvent& event) {
    auto meter = std::find_if(m_meters.begin(), m_meters.end(),
                              [&](const MeterMetrics& m) { return m.meter == event.meter; });
    if (meter == m_meters.end()) {
        MeterMetrics fresh;
        fresh.meter = event.meter;
        for (const ReasonRow& row : ReasonRows()) {
            if (PollCanFail(row.reason)) {
                fresh.failures.emplace_back(row.key, 0);
            }
        }
        m_meters.push_back(std::move(fresh));
        meter = std::prev(m_meters.end());
    }
    ++meter->polls;
    const WatchPoll* poll = event.poll;
    if (poll != nullptr && poll->reading) {
        meter->up = true;
        meter->lastSuccessSeconds =
            std::chrono::duration<double>(event.when.time_since_epoch()).count();
        meter->values.clear();
        for (const Measurement& quantity : poll->reading->quantities) {
            meter->values.push_back(quantity.value);
        }
        return;
    }
    meter->up = false;
    meter->values.clear();
    const std::string reason =
        poll == nullptr || poll->reasonKey.empty() ? "unknown" : poll->reasonKey;
    const auto counted = std::find_if(meter->failures.begin(), meter->failures.end(),
                                      [&](const auto& f) { return f.first == reason; });
    if (counted != meter->failures.end()) {
        ++counted->second;
    } else {
        meter->failures.emplace_back(reason, 1);
    }
}

std::string EscapedLabelValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string ExpositionText(const std::vector<MeterMetrics>& meters) {
    std::string out;
    out.reserve(512 + meters.size() * 4096);
    if (meters.empty()) {
        return out;
    }
    AppendHead(out, "metermonitor_up", "gauge",
               "1 when the meter's last poll read its settings and measurements, else 0.");
    for (const MeterMetrics& m : meters) {
        AppendSample(out, "metermonitor_up", m.meter, "", "", m.up ? 1.0 : 0.0);
    }
    AppendHead(out, "metermonitor_polls_total", "counter", "Polls of the meter since start.");
    for (const MeterMetrics& m : meters) {
        AppendSample(out, "metermonitor_polls_total", m.meter, "", "",
                     static_cast<double>(m.polls));
    }
    AppendHead(out, "metermonitor_poll_failures_total", "counter",
               "Polls of the meter that failed since start, by reason.");
    for (const MeterMetrics& m : meters) {
        for (const auto& [reason, count] : m.failures) {
            AppendSample(out, "metermonitor_poll_failures_total", m.meter, "reason", reason,
                         static_cast<double>(count));
        }
    }
    bool anySuccess = false;
    for (const MeterMetrics& m : meters) {
        anySuccess = anySuccess || m.lastSuccessSeconds.has_value();
    }
    if (anySuccess) {
        AppendHead(out, "metermonitor_last_success_timestamp_seconds", "gauge",
                   "When the meter's last poll that succeeded began, in seconds since the epoch.");
        for (const MeterMetrics& m : meters) {
            if (m.lastSuccessSeconds) {
                AppendSample(out, "metermonitor_last_success_timestamp_seconds", m.meter, "", "",
                             *m.lastSuccessSeconds);
            }
        }
    }
    const std::vector<const Series*>& columns = SeriesOfColumns();
    for (std::size_t f = 0; f < std::size(kFamilies); ++f) {
        const Family& family = kFamilies[f];
        bool headed = false;
        for (const MeterMetrics& m : meters) {
            for (std::size_t i = 0; i < m.values.size() && i < columns.size(); ++i) {
                if (columns[i] == nullptr || columns[i]->family != static_cast<FamilyIndex>(f)) {
                    continue;
                }
                if (!headed) {
                    AppendHead(out, family.name, family.type, family.help);
                    headed = true;
                }
                AppendSample(out, family.name, m.meter, family.label, columns[i]->labelValue,
                             m.values[i] * family.scale);
            }
        }
    }
    return out;
}

}  // namespace cli
