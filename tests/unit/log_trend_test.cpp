// SPDX-License-Identifier: GPL-3.0-or-later
// The log file's rows and file handling, and the trend's rolling history.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "meter/MeasurementDecoder.h"
#include "monitor/CsvLogFile.h"
#include "monitor/CsvRows.h"
#include "monitor/FileErrorText.h"
#include "monitor/Quantities.h"
#include "monitor/TrendColumns.h"
#include "monitor/TrendHistory.h"

namespace {

namespace fs = std::filesystem;

// Splits one CSV line, honouring quotes.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            out.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

std::string Contents(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Values in every unit range, negative powers, energies.
std::vector<std::uint8_t> BusyBlock() {
    std::vector<std::uint8_t> block(82);
    for (std::size_t i = 0; i < block.size(); i += 2) {
        const unsigned value = 1000u + 977u * static_cast<unsigned>(i);
        block[i] = static_cast<std::uint8_t>(value >> 8);
        block[i + 1] = static_cast<std::uint8_t>(value);
    }
    block[8] = 0xFF;
    return block;
}

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("mm-log-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST(CsvRows, HeaderNamesEveryQuantityWithItsUnit) {
    const std::vector<std::string> header = Fields(CsvHeader().substr(0, CsvHeader().size() - 1));
    ASSERT_EQ(header.size(), 4u + 34u + 1u);
    EXPECT_EQ(header[0], "timestamp");
    EXPECT_EQ(header[3], "ct");
    EXPECT_EQ(header[4], "voltage_a [V]");
    EXPECT_EQ(header[8], "power_factor_a");
    EXPECT_EQ(header[4 + 30], "active_energy_reverse [Wh]");
    EXPECT_EQ(header.back(), "reason");
}

TEST(CsvRows, DecodedRowParsesBackToTheDecodedValues) {
    const std::vector<std::uint8_t> block = BusyBlock();
    CsvTick tick;
    tick.timestamp = "2024-06-11T22:03:05.123+08:00";
    tick.address = 17;
    tick.pt = 100;
    tick.ct = 5;
    tick.values = DecodeMeasurementBlock(block.data(), tick.pt, tick.ct, 4);
    const std::string row = CsvRow(tick);
    ASSERT_EQ(row.back(), '\n');
    EXPECT_EQ(row.find("e+"), std::string::npos) << row;
    const std::vector<std::string> fields = Fields(row.substr(0, row.size() - 1));
    ASSERT_EQ(fields.size(), 39u);
    EXPECT_EQ(fields[0], tick.timestamp);
    EXPECT_EQ(fields[1], "17");
    EXPECT_EQ(fields[2], "100");
    EXPECT_EQ(fields[3], "5");
    for (std::size_t i = 0; i < tick.values.size(); ++i) {
        const std::string& text = fields[4 + i];
        EXPECT_EQ(text.find(','), std::string::npos);
        const double parsed = std::strtod(text.c_str(), nullptr);
        EXPECT_NEAR(parsed, tick.values[i].value, 1e-9 * std::abs(tick.values[i].value))
            << tick.values[i].key << " " << text;
    }
    // Reverse energies count up like the meter's register: positive.
    EXPECT_GT(std::strtod(fields[4 + 30].c_str(), nullptr), 0);
    EXPECT_LT(std::strtod(fields[4 + 3].c_str(), nullptr), 0);  // negative phase A power
    EXPECT_EQ(fields.back(), "");
}

TEST(CsvRows, FailedRowHasEmptyValuesAndItsReason) {
    CsvTick tick;
    tick.timestamp = "2024-06-11T22:03:05.723+08:00";
    tick.address = 3;
    tick.reason = "收到地址 7 的应答";
    const std::string row = CsvRow(tick);
    EXPECT_EQ(
        row, "2024-06-11T22:03:05.723+08:00,3,1,1" + std::string(34, ',') + ",收到地址 7 的应答\n");
}

TEST(CsvRows, NumbersAndFields) {
    const struct {
        double value;
        const char* text;
    } numbers[] = {
        {220.15, "220.15"},   {0.0, "0"},         {-0.0, "0"},
        {-1234.5, "-1234.5"}, {0.1 + 0.2, "0.3"}, {50.0106813, "50.0106813"},
        {6553600, "6553600"}, {1e-5, "1e-05"},    {281474976710655.0, "281474976710655"},
    };
    for (const auto& n : numbers) {
        EXPECT_EQ(CsvNumber(n.value), n.text);
    }
    EXPECT_EQ(CsvField("plain"), "plain");
    EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
    EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(CsvField("two\nlines"), "\"two\nlines\"");
}

using CsvLogFileTest = TempDir;

TEST_F(CsvLogFileTest, HeaderOnlyForANewOrEmptyFile) {
    const fs::path file = m_dir / "log.csv";
    {
        CsvLogFile log;
        ASSERT_EQ(log.Open(file, "h\n"), 0);
        ASSERT_EQ(log.Append("r1\n"), 0);
    }
    {
        CsvLogFile log;
        ASSERT_EQ(log.Open(file, "h\n"), 0);
        ASSERT_EQ(log.Append("r2\n"), 0);
    }
    EXPECT_EQ(Contents(file), "h\nr1\nr2\n");

    const fs::path empty = m_dir / "empty.csv";
    std::ofstream(empty).close();
    CsvLogFile log;
    ASSERT_EQ(log.Open(empty, "h\n"), 0);
    ASSERT_EQ(log.Append("r\n"), 0);
    EXPECT_EQ(Contents(empty), "h\nr\n");
}

TEST_F(CsvLogFileTest, RowCutOffByAFullDiskIsEndedOnTheNextOpen) {
    const fs::path file = m_dir / "log.csv";
    std::ofstream(file) << "h\nr1\nr2 cut o";
    CsvLogFile log;
    ASSERT_EQ(log.Open(file, "h\n"), 0);
    ASSERT_EQ(log.Append("r3\n"), 0);
    EXPECT_EQ(Contents(file), "h\nr1\nr2 cut o\nr3\n");
}

TEST_F(CsvLogFileTest, ErrorsComeBackAsErrnoWithPlainWords) {
    CsvLogFile log;
    EXPECT_EQ(log.Open(m_dir / "no such folder" / "log.csv", "h\n"), ENOENT);
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(log.Open(m_dir, "h\n"), EISDIR);
    // Writing the header into a full device fails the opening.
    EXPECT_EQ(log.Open("/dev/full", "h\n"), ENOSPC);
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(log.Append("r\n"), EBADF);
    EXPECT_EQ(FileErrorText(ENOSPC), "磁盘已满");
    EXPECT_EQ(FileErrorText(ENOENT), "文件夹不存在");
    EXPECT_EQ(FileErrorText(EIO), "输入输出错误（存储设备可能已被拔出）");
    EXPECT_EQ(FileErrorText(EL2HLT), "系统错误代码 " + std::to_string(EL2HLT));
}

TEST_F(CsvLogFileTest, WriteErrorAfterTheHeader) {
    const fs::path file = m_dir / "log.csv";
    // A file size limit stands in for a full stick: the header fits, the second row not.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{20, 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CsvLogFile log;
        const int opened = log.Open(file, "header\n");
        const int first = log.Append("row 1\n");
        // Half of it would fit: none of it stays.
        const int second = log.Append("row 2 is longer\n");
        ::_exit(opened == 0 && first == 0 && second == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Contents(file), "header\nrow 1\n");
}

TEST(TrendHistory, RollingSpanAndStatistics) {
    TrendHistory trend(10'000);
    const auto tick = [&](std::int64_t at, double volts, double wh) {
        trend.Add(at, {{1001, "voltage_a", "V", volts, ""},
                       {1053, "active_energy_forward", "Wh", wh, ""},
                       {1049, "frequency", "Hz", 50.0, ""}});
    };
    tick(0, 230.0, 1);
    tick(4'000, 232.0, 2);
    tick(8'000, 228.0, 3);
    ASSERT_EQ(trend.Points("voltage_a").size(), 3u);
    TrendHistory::Stats stats = *trend.StatsOf("voltage_a");
    EXPECT_DOUBLE_EQ(stats.min, 228.0);
    EXPECT_DOUBLE_EQ(stats.max, 232.0);
    EXPECT_DOUBLE_EQ(stats.mean, 230.0);
    // The energy totals are no trend.
    EXPECT_TRUE(trend.Points("active_energy_forward").empty());
    EXPECT_FALSE(trend.StatsOf("active_energy_forward"));

    // 12 s: the point of 0 s falls out of the 10 s span.
    tick(12'000, 236.0, 4);
    stats = *trend.StatsOf("voltage_a");
    EXPECT_EQ(stats.count, 3u);
    EXPECT_DOUBLE_EQ(stats.min, 228.0);
    EXPECT_DOUBLE_EQ(stats.max, 236.0);
    EXPECT_DOUBLE_EQ(stats.mean, 232.0);
    EXPECT_EQ(trend.Points("voltage_a").front().atMs, 4'000);
    EXPECT_EQ(trend.Points("frequency").size(), 3u);

    // A clock set back does not empty the span.
    tick(5'000, 230.0, 5);
    EXPECT_EQ(trend.NewestMs(), 12'000);
    EXPECT_EQ(trend.Points("voltage_a").size(), 4u);
}

TEST(TrendColumns, NewestPointOfEachColumnFromTheStartOn) {
    using P = TrendHistory::Point;
    const std::deque<P> points = {{-5, 1}, {-1, 2}, {0, 3}, {9, 4}, {10, 5}, {25, 6}, {29, 7}};
    const std::vector<P> drawn = TrendOnePerColumn(points, -100, 10);
    const std::vector<std::pair<std::int64_t, double>> expected = {
        {-1, 2}, {9, 4}, {10, 5}, {29, 7}};
    ASSERT_EQ(drawn.size(), expected.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].atMs, expected[i].first) << i;
        EXPECT_EQ(drawn[i].value, expected[i].second) << i;
    }
    // Points before the start are not drawn; a zero width still makes columns.
    EXPECT_EQ(TrendOnePerColumn(points, 10, 10).size(), 2U);
    EXPECT_EQ(TrendOnePerColumn(points, -100, 0).size(), points.size());
    EXPECT_EQ(TrendColumnMs(600'000, 0), 600'000);
    EXPECT_EQ(TrendColumnMs(600'000, 700), 857);
    EXPECT_EQ(TrendColumnOf(-1, 10), -1);
}

TEST(Quantities, TheDecodingsThirtyFourWithNamesAndTrends) {
    const std::vector<Quantity>& all = MeasuredQuantities();
    ASSERT_EQ(all.size(), 34u);
    int trendable = 0;
    for (const Quantity& q : all) {
        EXPECT_NE(QuantityLabel(q.key), q.key) << q.key;
        trendable += Trendable(q) ? 1 : 0;
    }
    EXPECT_EQ(trendable, 30);
    EXPECT_EQ(QuantityLabel("voltage_a"), "A相电压");
    EXPECT_EQ(ValueText("V", 230.156), "230.16");
    EXPECT_EQ(ValueText("", 0.98765), "0.9877");
    EXPECT_EQ(ValueText("W", -1234.56), "-1234.6");
}

}  // namespace
