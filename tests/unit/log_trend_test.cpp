// SPDX-License-Identifier: GPL-3.0-or-later
// The log file's rows and file handling, and the trend's rolling history.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "meter/MeasurementDecoder.h"
#include "meter/Reading.h"
#include "monitor/Quantities.h"
#include "monitor/log/CsvLogFile.h"
#include "monitor/log/CsvRows.h"
#include "monitor/log/FileErrorText.h"
#include "monitor/log/LogInterval.h"
#include "monitor/trend/TrendColumns.h"
#include "monitor/trend/TrendHistory.h"
#include "tests/support/CsvFields.h"
#include "words/QuantityWords.h"

namespace {

namespace fs = std::filesystem;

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

// The settings block of a meter at address 17, PT 100, CT 5, wiring 3, class 0.2, 9600 baud,
// even parity (code 1), exponent 3, byte 11 = 2.
meter::SettingsBlock Settings() {
    meter::SettingsBlock s;
    s.address = 17;
    s.wiring = 3;
    s.pt = 100;
    s.ct = 5;
    s.accuracy = 1;
    s.exponent = 3;
    s.shown = 2;
    s.baudCode = 3;
    s.parityCode = 1;
    return s;
}

TEST(CsvRows, HeaderNamesTheSettingsAndEveryQuantityWithItsUnit) {
    const std::vector<std::string> header =
        CsvFields(CsvHeader().substr(0, CsvHeader().size() - 1));
    ASSERT_EQ(header.size(), 4u + 12u + 1u + 34u);
    const std::vector<std::string> start(header.begin(), header.begin() + 18);
    EXPECT_EQ(start, (std::vector<std::string>{
                         "time", "ok", "reason", "reason_text", "address", "wiring", "wiring_name",
                         "pt", "ct", "accuracy", "accuracy_class", "baud", "parity",
                         "decimal_exponent", "byte11", "summary", "power_scale", "voltage_a_V"}));
    EXPECT_EQ(header[17 + 4], "power_factor_a");
    EXPECT_EQ(header[17 + 30], "active_energy_reverse_Wh");
    EXPECT_EQ(header.back(), "line_voltage_mean_V");
}

TEST(CsvRows, DecodedRowCarriesTheSettingsAndTheValuesAtTheWindowsDecimals) {
    const std::vector<std::uint8_t> block = BusyBlock();
    CsvTick tick;
    tick.timestamp = "2024-06-11T22:03:05.123+08:00";
    tick.reading = meter::BuildReading(Settings(), block.data(), 4);
    const std::string row = CsvRow(tick);
    ASSERT_EQ(row.back(), '\n');
    EXPECT_EQ(row.find("e+"), std::string::npos) << row;
    const std::vector<std::string> fields = CsvFields(row.substr(0, row.size() - 1));
    ASSERT_EQ(fields.size(), 51u);
    const std::vector<std::string> start(fields.begin(), fields.begin() + 17);
    EXPECT_EQ(start, (std::vector<std::string>{tick.timestamp, "1", "", "", "17", "3",
                                               "3p3w-balanced", "100", "5", "1", "0.2", "9600",
                                               "even", "3", "2", "2,1,1000", "4"}));
    const std::vector<Measurement>& values = tick.reading->quantities;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string& text = fields[17 + i];
        const std::size_t point = text.find('.');
        ASSERT_NE(point, std::string::npos) << text;
        EXPECT_EQ(static_cast<int>(text.size() - point - 1), DecimalsOfUnit(values[i].unit))
            << values[i].key << " " << text;
        // The window's text at the same decimals, without its unit range.
        EXPECT_EQ(text, ValueText(values[i].unit, values[i].value)) << values[i].key;
        EXPECT_NEAR(std::strtod(text.c_str(), nullptr), values[i].value, values[i].resolution)
            << values[i].key;
    }
    // By hand: register 0 holds 1000, at PT 100 2 decimals of volts; register 5 (the power
    // factor of phase A) 1000 + 977 * 10 = 10770 / 10000.
    EXPECT_EQ(fields[17], "1000.00");
    EXPECT_EQ(fields[17 + 4], "1.0770");
    // Reverse energies count up like the meter's register: positive.
    EXPECT_GT(std::strtod(fields[17 + 30].c_str(), nullptr), 0);
    EXPECT_LT(std::strtod(fields[17 + 3].c_str(), nullptr), 0);  // negative phase A power
}

TEST(CsvRows, FailedRowHasTheSettingsKnownTheReasonAndNoValues) {
    CsvTick tick;
    tick.timestamp = "2024-06-11T22:03:05.723+08:00";
    tick.settings = Settings();
    tick.verdict = {FailureReason::OtherAddress, 0, 7};
    EXPECT_EQ(CsvRow(tick),
              "2024-06-11T22:03:05.723+08:00,0,other_address,收到地址 7 的应答,"
              "17,3,3p3w-balanced,100,5,1,0.2,9600,even,3,2,\"2,1,1000\"," +
                  std::string(34, ',') + "\n");
    // Nothing known: only the time and the reason.
    tick.settings.reset();
    tick.verdict = {FailureReason::NoReply, 0, 0};
    EXPECT_EQ(CsvRow(tick), "2024-06-11T22:03:05.723+08:00,0,no_reply,无应答" +
                                std::string(12 + 1 + 34, ',') + "\n");
    // The reason's text through the window's lookup.
    const TextLookup shout = [](const char* source) { return std::string("<") + source + ">"; };
    EXPECT_NE(CsvRow(tick, shout).find(",no_reply,<无应答>,"), std::string::npos);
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

TEST_F(CsvLogFileTest, AFileWithAnotherHeaderIsNeverAppendedTo) {
    const fs::path file = m_dir / "log.csv";
    std::ofstream(file) << "timestamp,address\n1,2\n";
    // A file longer than the header, and one shorter, with other first lines.
    std::ofstream(m_dir / "log-2.csv") << "h but longer\nr\n";
    std::ofstream(m_dir / "log-3.csv") << "x\n";
    {
        CsvLogFile log;
        ASSERT_EQ(log.Open(file, "h\n"), 0);
        EXPECT_TRUE(log.Diverted());
        EXPECT_EQ(log.Path(), (m_dir / "log-4.csv").string());
        ASSERT_EQ(log.Append("r1\n"), 0);
    }
    EXPECT_EQ(Contents(file), "timestamp,address\n1,2\n");
    EXPECT_EQ(Contents(m_dir / "log-2.csv"), "h but longer\nr\n");
    EXPECT_EQ(Contents(m_dir / "log-3.csv"), "x\n");
    EXPECT_EQ(Contents(m_dir / "log-4.csv"), "h\nr1\n");
    // The next start goes on in the file that has this header.
    {
        CsvLogFile log;
        ASSERT_EQ(log.Open(file, "h\n"), 0);
        EXPECT_EQ(log.Path(), (m_dir / "log-4.csv").string());
        ASSERT_EQ(log.Append("r2\n"), 0);
        // Asked for that file itself, nothing is diverted.
        ASSERT_EQ(log.Open(m_dir / "log-4.csv", "h\n"), 0);
        EXPECT_FALSE(log.Diverted());
    }
    EXPECT_EQ(Contents(m_dir / "log-4.csv"), "h\nr1\nr2\n");

    // A name without an extension, in a folder with a dot in its name.
    fs::create_directories(m_dir / "a.b");
    const fs::path bare = m_dir / "a.b" / "log";
    std::ofstream(bare) << "other\n";
    CsvLogFile log;
    ASSERT_EQ(log.Open(bare, "h\n"), 0);
    EXPECT_EQ(log.Path(), (m_dir / "a.b" / "log-2").string());
}

// The sync is what keeps a row through a power cut: one for the header, one per row.
TEST_F(CsvLogFileTest, EachWriteIsSyncedOnce) {
    std::vector<int> synced;
    int failWith = 0;
    CsvLogFile log([&](int fd) {
        synced.push_back(fd);
        if (failWith != 0) {
            errno = failWith;
            return -1;
        }
        return CsvLogFile::DataSync(fd);
    });
    const fs::path file = m_dir / "log.csv";
    ASSERT_EQ(log.Open(file, "h\n"), 0);
    EXPECT_EQ(synced.size(), 1u) << "the header";
    ASSERT_EQ(log.Append("r1\n"), 0);
    ASSERT_EQ(log.Append("r2\n"), 0);
    EXPECT_EQ(synced.size(), 3u);
    // Appending to a file that has its header syncs nothing on the opening.
    ASSERT_EQ(log.Open(file, "h\n"), 0);
    EXPECT_EQ(synced.size(), 3u);
    ASSERT_EQ(log.Append("r3\n"), 0);
    EXPECT_EQ(synced.size(), 4u);
    // A sync that fails fails the row.
    failWith = EIO;
    EXPECT_EQ(log.Append("r4\n"), EIO);
    EXPECT_EQ(synced.size(), 5u);
    for (const int fd : synced) {
        EXPECT_GE(fd, 0);
    }
}

// The sync every log file takes unless told otherwise reaches the kernel: it refuses what
// cannot be synced.
TEST(CsvLogFileSync, DefaultSyncIsTheKernels) {
    errno = 0;
    EXPECT_EQ(CsvLogFile::DataSync(-1), -1);
    EXPECT_EQ(errno, EBADF);
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe(ends), 0);
    errno = 0;
    EXPECT_EQ(CsvLogFile::DataSync(ends[1]), -1);
    EXPECT_EQ(errno, EINVAL);
    ::close(ends[0]);
    ::close(ends[1]);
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

// Polls at these wall times (ms) with the interval: the rows the log takes, in order, and
// the one logging's end brings. Each row is named by the poll's time.
TEST(LogRowPicker, TheLastPollOfEachInterval) {
    const struct {
        int seconds;
        std::vector<std::int64_t> polls;
        std::vector<std::int64_t> rows;
        std::optional<std::int64_t> atEnd;
    } cases[] = {
        {0, {100, 400, 700}, {100, 400, 700}, std::nullopt},
        // Intervals on the second: 0..999, 1000..1999, ...
        {1, {100, 400, 999, 1000, 1300, 3200}, {999, 1300}, 3200},
        {1, {2500}, {}, 2500},
        {10, {1000, 9999, 10000, 19999, 20000}, {9999, 19999}, 20000},
        // A gap of several intervals: each interval that had a poll gives one row.
        {60, {59000, 61000, 62000, 300000}, {59000, 62000}, 300000},
        // The clock set back: a new interval all the same.
        {10, {25000, 26000, 5000}, {26000}, 5000},
        // Before the epoch the intervals still fall on the second.
        {1, {-1500, -1001, -1000, -1}, {-1001}, -1},
        // Not an interval the log offers: every poll.
        {7, {100, 200}, {100, 200}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        LogRowPicker picker(c.seconds);
        std::vector<std::int64_t> rows;
        for (const std::int64_t ms : c.polls) {
            if (const std::optional<std::string> row = picker.Poll(ms, std::to_string(ms))) {
                rows.push_back(std::stoll(*row));
            }
        }
        EXPECT_EQ(rows, c.rows);
        const std::optional<std::string> last = picker.Flush();
        EXPECT_EQ(last ? std::optional(std::stoll(*last)) : std::nullopt, c.atEnd);
        EXPECT_EQ(picker.Flush(), std::nullopt) << "flushed once";
    }
    EXPECT_EQ(std::vector<int>(LogIntervals().begin(), LogIntervals().end()),
              (std::vector<int>{0, 1, 10, 60}));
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

// The minimum, maximum and mean kept as points come and go are those of the points the span
// holds, tick after tick, with repeated values, new extremes and old ones leaving, and the
// clock set back now and then.
TEST(TrendHistory, StatisticsFollowThePointsTheSpanHolds) {
    TrendHistory trend(30'000);
    std::uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % 1000;
    };
    std::int64_t at = 0;
    for (int tick = 0; tick < 5000; ++tick) {
        at += tick % 97 == 0 ? -4'000 : static_cast<std::int64_t>(200 + next() % 800);
        const double volts = 200.0 + static_cast<double>(next() % 50) * 0.5;
        trend.Add(at, {{1001, "voltage_a", "V", volts, ""}});
        const std::deque<TrendHistory::Point>& points = trend.Points("voltage_a");
        ASSERT_FALSE(points.empty());
        double low = points.front().value;
        double high = low;
        double sum = 0;
        for (const TrendHistory::Point& p : points) {
            low = std::min(low, p.value);
            high = std::max(high, p.value);
            sum += p.value;
        }
        const TrendHistory::Stats stats = *trend.StatsOf("voltage_a");
        ASSERT_EQ(stats.count, points.size()) << tick;
        ASSERT_EQ(stats.min, low) << tick;
        ASSERT_EQ(stats.max, high) << tick;
        ASSERT_NEAR(stats.mean, sum / static_cast<double>(points.size()), 1e-9) << tick;
    }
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
