// SPDX-License-Identifier: GPL-3.0-or-later
// The /metrics page of watch --listen: names and labels of every quantity, the HELP and TYPE
// of each family, counters over polls, what a failed poll leaves, label escaping.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/sinks/MetricsBoard.h"
#include "meter/MeasurementDecoder.h"
#include "tests/support/HandReading.h"

using namespace cli;

namespace {

using Clock = std::chrono::system_clock;

const Clock::time_point kWhen = Clock::time_point(std::chrono::milliseconds(1741352709015));

WatchPoll Good(const meter::Reading& reading) {
    WatchPoll poll;
    poll.settings = reading.settings;
    poll.reading = reading;
    return poll;
}

WatchPoll Failed(const std::string& key) {
    WatchPoll poll;
    poll.reasonKey = key;
    poll.reason = "settings: " + key;
    return poll;
}

void Record(MetricsBoard& board, const std::string& meter, const WatchPoll& poll,
            Clock::time_point when = kWhen) {
    board.Record(WatchEvent{meter, 1, when, "", &poll});
}

// The sample lines of the page, "name{labels}" to the value as written.
std::map<std::string, std::string> Samples(const std::string& page) {
    std::map<std::string, std::string> samples;
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') {
            const std::size_t space = line.rfind(' ');
            samples[line.substr(0, space)] = line.substr(space + 1);
        }
    }
    return samples;
}

meter::Reading Sample() {
    meter::Reading reading = Blank(0);
    Set(reading, "voltage_a", 231.5);
    Set(reading, "line_voltage_ab", 400.25);
    Set(reading, "current_zero_sequence", 0.25);
    Set(reading, "active_power_total", -1500.5);
    Set(reading, "power_factor_b", 0.875);
    Set(reading, "active_energy_forward", 1000.5);
    Set(reading, "reactive_energy_reverse", 2.0);
    return reading;
}

TEST(Metrics, EveryQuantityHasOneSeriesNamedAfterTheRules) {
    const auto columns = MeasurementColumns();
    const std::vector<QuantityMetric>& metrics = QuantityMetrics();
    ASSERT_EQ(metrics.size(), columns.size());
    const std::regex name(
        "metermonitor_[a-z_]+_(volts|amperes|watts|vars|volt_amperes|ratio|"
        "hertz|joules_total|var_seconds_total)");
    std::set<std::string> series;
    for (std::size_t i = 0; i < metrics.size(); ++i) {
        const QuantityMetric& m = metrics[i];
        EXPECT_EQ(m.key, columns[i].key);
        EXPECT_TRUE(std::regex_match(std::string(m.family), name)) << m.family;
        const bool energy = std::string_view(columns[i].unit).ends_with("h");
        EXPECT_EQ(m.family.ends_with("_total"), energy) << m.key;
        EXPECT_EQ(m.scale, energy ? 3600.0 : 1.0) << m.key;
        EXPECT_TRUE(series.insert(std::string(m.family) + "/" + std::string(m.labelValue)).second)
            << m.key << " shares a series";
    }
}

TEST(Metrics, APollGivesEachFamilyItsHelpAndTypeOnceBeforeItsSamples) {
    MetricsBoard board;
    Record(board, "board1", Good(Sample()));
    Record(board, "board2-5", Good(Sample()));
    const std::string page = ExpositionText(board.Meters());
    std::map<std::string, std::string> types;
    std::set<std::string> helped;
    std::istringstream in(page);
    int samples = 0;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, std::regex("# HELP (\\w+) .+"))) {
            EXPECT_TRUE(helped.insert(m[1]).second) << "two HELP lines: " << line;
        } else if (std::regex_match(line, m, std::regex("# TYPE (\\w+) (gauge|counter)"))) {
            EXPECT_TRUE(helped.count(m[1])) << "TYPE before HELP: " << line;
            EXPECT_TRUE(types.emplace(m[1], m[2]).second) << "two TYPE lines: " << line;
            EXPECT_EQ(m[2] == "counter", std::string(m[1]).ends_with("_total")) << line;
        } else if (std::regex_match(line, m,
                                    std::regex("(\\w+)\\{meter=\"(board1|board2-5)\""
                                               "(,(phase|pair|reason)=\"\\w+\")?\\} \\S+"))) {
            EXPECT_TRUE(types.count(m[1])) << "a sample before its TYPE: " << line;
            ++samples;
        } else {
            ADD_FAILURE() << "a line of no form: " << line;
        }
    }
    // Per meter: up, polls, 10 failure reasons, last success and the 34 quantities.
    EXPECT_EQ(samples, 2 * (1 + 1 + 10 + 1 + 34));
    EXPECT_EQ(types.size(), 4u + 13u);
    EXPECT_EQ(page.back(), '\n');
}

TEST(Metrics, ValuesAreInTheMetricsUnits) {
    MetricsBoard board;
    Record(board, "board1", Good(Sample()));
    const auto samples = Samples(ExpositionText(board.Meters()));
    const std::pair<const char*, const char*> rows[] = {
        {"metermonitor_up{meter=\"board1\"}", "1"},
        {"metermonitor_polls_total{meter=\"board1\"}", "1"},
        {"metermonitor_poll_failures_total{meter=\"board1\",reason=\"no_reply\"}", "0"},
        {"metermonitor_last_success_timestamp_seconds{meter=\"board1\"}", "1741352709.015"},
        {"metermonitor_voltage_volts{meter=\"board1\",phase=\"a\"}", "231.5"},
        {"metermonitor_voltage_volts{meter=\"board1\",phase=\"b\"}", "0"},
        {"metermonitor_line_voltage_volts{meter=\"board1\",pair=\"ab\"}", "400.25"},
        {"metermonitor_zero_sequence_current_amperes{meter=\"board1\"}", "0.25"},
        {"metermonitor_active_power_watts{meter=\"board1\",phase=\"total\"}", "-1500.5"},
        {"metermonitor_power_factor_ratio{meter=\"board1\",phase=\"b\"}", "0.875"},
        // 1000.5 Wh and 2 varh
        {"metermonitor_active_energy_import_joules_total{meter=\"board1\"}", "3601800"},
        {"metermonitor_reactive_energy_export_var_seconds_total{meter=\"board1\"}", "7200"},
    };
    for (const auto& [series, value] : rows) {
        const auto found = samples.find(series);
        ASSERT_NE(found, samples.end()) << series;
        EXPECT_EQ(found->second, value) << series;
    }
}

TEST(Metrics, AFailedPollCountsItsReasonAndShowsNoStaleValues) {
    MetricsBoard board;
    Record(board, "board1", Good(Sample()));
    Record(board, "board1", Failed("bad_crc"), kWhen + std::chrono::seconds(1));
    Record(board, "board1", Failed("bad_crc"), kWhen + std::chrono::seconds(2));
    Record(board, "board1", Failed("something_new"), kWhen + std::chrono::seconds(3));
    auto samples = Samples(ExpositionText(board.Meters()));
    EXPECT_EQ(samples["metermonitor_up{meter=\"board1\"}"], "0");
    EXPECT_EQ(samples["metermonitor_polls_total{meter=\"board1\"}"], "4");
    EXPECT_EQ(samples["metermonitor_poll_failures_total{meter=\"board1\",reason=\"bad_crc\"}"],
              "2");
    EXPECT_EQ(
        samples["metermonitor_poll_failures_total{meter=\"board1\",reason=\"something_new\"}"],
        "1");
    EXPECT_EQ(samples["metermonitor_last_success_timestamp_seconds{meter=\"board1\"}"],
              "1741352709.015");
    for (const auto& [series, value] : samples) {
        EXPECT_EQ(series.find("volts"), std::string::npos) << "stale: " << series;
        EXPECT_EQ(series.find("joules"), std::string::npos) << "stale: " << series;
    }

    // Back: values again, the counters go on.
    Record(board, "board1", Good(Sample()), kWhen + std::chrono::seconds(4));
    samples = Samples(ExpositionText(board.Meters()));
    EXPECT_EQ(samples["metermonitor_up{meter=\"board1\"}"], "1");
    EXPECT_EQ(samples["metermonitor_polls_total{meter=\"board1\"}"], "5");
    EXPECT_EQ(samples["metermonitor_poll_failures_total{meter=\"board1\",reason=\"bad_crc\"}"],
              "2");
    EXPECT_EQ(samples["metermonitor_voltage_volts{meter=\"board1\",phase=\"a\"}"], "231.5");
    EXPECT_EQ(samples["metermonitor_last_success_timestamp_seconds{meter=\"board1\"}"],
              "1741352713.015");
}

TEST(Metrics, AMeterNeverReadHasNoValuesAndNoLastSuccess) {
    MetricsBoard board;
    EXPECT_EQ(ExpositionText(board.Meters()), "");
    Record(board, "board1", Failed("no_reply"));
    const std::string page = ExpositionText(board.Meters());
    EXPECT_NE(page.find("metermonitor_up{meter=\"board1\"} 0\n"), std::string::npos) << page;
    EXPECT_EQ(page.find("last_success"), std::string::npos) << page;
    EXPECT_EQ(page.find("volts"), std::string::npos) << page;
}

TEST(Metrics, LabelValuesAreEscaped) {
    const std::pair<std::string, std::string> rows[] = {
        {"board1", "board1"},          {"a\\b", "a\\\\b"},        {"say \"hi\"", "say \\\"hi\\\""},
        {"two\nlines", "two\\nlines"}, {"\\\"\n", "\\\\\\\"\\n"}, {"", ""},
    };
    for (const auto& [raw, escaped] : rows) {
        EXPECT_EQ(EscapedLabelValue(raw), escaped) << raw;
    }
    MetricsBoard board;
    Record(board, "x\"y", Failed("no_reply"));
    EXPECT_NE(ExpositionText(board.Meters()).find("metermonitor_up{meter=\"x\\\"y\"} 0\n"),
              std::string::npos);
}

}  // namespace
