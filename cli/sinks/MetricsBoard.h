// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/sinks/WatchSink.h"

namespace cli {

// What /metrics tells of one meter: its counts and the values of its last poll.
struct MeterMetrics {
    std::string meter;
    long long polls = 0;
    // Failed polls by reason key; every reason a poll can fail for is there from the first
    // poll on, at 0, so that a rate over it has a start.
    std::vector<std::pair<std::string, long long>> failures;
    bool up = false;  // the last poll succeeded
    // When the last poll that succeeded began, in seconds since the epoch.
    std::optional<double> lastSuccessSeconds;
    // The 34 values of the last poll in the order of MeasurementColumns(), in the meter's base
    // units; empty when the last poll failed, so that no value outlives the poll that read it.
    std::vector<double> values;
};

// watch's polls as the metrics of each meter polled, in the order they were first polled.
class MetricsBoard {
public:
    void Record(const WatchEvent& event);
    const std::vector<MeterMetrics>& Meters() const { return m_meters; }

private:
    std::vector<MeterMetrics> m_meters;
};

// The meters' metrics in the text exposition format 0.0.4, families in a fixed order, each
// with its HELP and TYPE lines; a family without a sample is left out.
std::string ExpositionText(const std::vector<MeterMetrics>& meters);

// A label value as the format writes it between its quotes.
std::string EscapedLabelValue(std::string_view value);

// The metric of each of the 34 quantities: its family name and its one label ("phase",
// "pair" or none) with the value, and the factor from the meter's unit to the metric's.
struct QuantityMetric {
    std::string_view key;  // the quantity's key, "voltage_a"
    std::string_view family;
    std::string_view label;
    std::string_view labelValue;
    double scale = 1.0;
};
// In the order of MeasurementColumns(); a quantity without a row is not exported.
const std::vector<QuantityMetric>& QuantityMetrics();

}  // namespace cli
