// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "meter/PollingRules.h"
#include "monitor/MeterTexts.h"

namespace {

// Checks small rules of polling and display against tables of literal inputs and results: the poll
// interval for a baud rate, the order of addresses in a scan, the port summary and the count and
// share of failed polls. The tests share no state. In the scan, the position lives with the
// caller, who must pass each step's next address into the following call.
TEST(PollIntervalForBaud, TableAndOutsideIt) {
    // The intervals don't fall steadily with speed: 9600 baud gives 300 ms but 19200 gives 500 ms,
    // so no simple formula can replace the table.
    const std::pair<int, int> table[] = {
        {1200, 2000}, {2400, 1500}, {4800, 1000}, {9600, 300}, {19200, 500}};
    for (const auto& [baud, ms] : table) {
        EXPECT_EQ(PollIntervalForBaud(baud), ms) << baud;
    }
    // A rate outside the table isn't rounded to a neighbour: 9601 gives no interval, although 9600
    // has one.
    for (int baud : {0, -9600, 300, 9601, 38400, 115200}) {
        EXPECT_EQ(PollIntervalForBaud(baud), std::nullopt) << baud;
    }
}

TEST(NextScanStep, TwoPassesProbeOneTo254ThenZero) {
    // Two passes of 255 addresses make 510 probes; the second pass shows that the scan starts over
    // by itself.
    std::vector<int> expected;
    for (int pass = 0; pass < 2; ++pass) {
        for (int a = 1; a <= 254; ++a) {
            expected.push_back(a);
        }
        expected.push_back(0);
    }
    std::vector<int> probed;
    int scanAddr = 1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ScanStep step = NextScanStep(scanAddr);
        probed.push_back(step.probe);
        scanAddr = step.next;
    }
    EXPECT_EQ(probed, expected);
    EXPECT_EQ(scanAddr, 1);
}

TEST(NextScanStep, AtOrBeyond255ProbesZeroNextOne) {
    // INT_MAX is here because adding one to it before the range check would overflow.
    for (int scanAddr : {255, 256, 1000, INT_MAX}) {
        const ScanStep step = NextScanStep(scanAddr);
        EXPECT_EQ(step.probe, 0) << scanAddr;
        EXPECT_EQ(step.next, 1) << scanAddr;
    }
}

struct SummaryCase {
    const char* port;
    int baud;
    // 0, 1 and 2 mean none, odd and even. Any other value leaves out the parity line but keeps the
    // blank line before it.
    int parity;
    // The compact form has no space after the colon or before the line break.
    bool compact;
    const char* expected;
};

TEST(PortSummaryText, StartUpAndScanForms) {
    const SummaryCase cases[] = {
        {"1", 9600, 0, false, "串行口: 1 \r\n\r\n波特率: 9600 \r\n\r\n校验位:无校验"},
        {"3", 19200, 1, false, "串行口: 3 \r\n\r\n波特率: 19200 \r\n\r\n校验位:奇校验"},
        {"/dev/ttyUSB0", 2400, 2, false,
         "串行口: /dev/ttyUSB0 \r\n\r\n波特率: 2400 \r\n\r\n校验位:偶校验"},
        {"1", 9600, 3, false, "串行口: 1 \r\n\r\n波特率: 9600 \r\n\r\n"},
        {"-2", 1200, -1, false, "串行口: -2 \r\n\r\n波特率: 1200 \r\n\r\n"},
        {"1", 9600, 0, true, "串行口:1\r\n\r\n波特率:9600\r\n\r\n校验位:无校验"},
        {"12", 4800, 1, true, "串行口:12\r\n\r\n波特率:4800\r\n\r\n校验位:奇校验"},
        {"/dev/serial/by-id/usb-X", 9600, 2, true,
         "串行口:/dev/serial/by-id/usb-X\r\n\r\n波特率:9600\r\n\r\n校验位:偶校验"},
        {"1", 9600, 7, true, "串行口:1\r\n\r\n波特率:9600\r\n\r\n"},
        // A gateway in place of the serial port: its host and port, without the scheme.
        {"tcp://192.168.1.20:502", 19200, 2, false,
         "网关: 192.168.1.20:502 \r\n\r\n波特率: 19200 \r\n\r\n校验位:偶校验"},
        {"rtu+tcp://gw.example:4001?pause=20", 9600, 0, true,
         "网关:gw.example:4001\r\n\r\n波特率:9600\r\n\r\n校验位:无校验"},
        // Not well formed: shown as given, as any other port name.
        {"tcp://gw", 9600, 0, false, "串行口: tcp://gw \r\n\r\n波特率: 9600 \r\n\r\n校验位:无校验"},
    };
    for (const SummaryCase& c : cases) {
        EXPECT_EQ(PortSummaryText(c.port, c.baud, c.parity, c.compact), c.expected)
            << c.port << " " << c.baud << " " << c.parity << " " << c.compact;
    }
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    // The condition assigns `at` before the body uses it, and the step skips both characters of
    // the break.
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) {
        lines.push_back(text.substr(from, at - from));
    }
    // What follows the last break is kept even when empty, so "a\r\n" gives two lines.
    lines.push_back(text.substr(from));
    return lines;
}

TEST(PortSummaryText, DefaultStartUpShowsFiveLinesWithTrailingBlanks) {
    const std::vector<std::string> expected = {"串行口: 1 ", "", "波特率: 9600 ", "",
                                               "校验位:无校验"};
    EXPECT_EQ(Lines(PortSummaryText("1", 9600, 0, false)), expected);
}

// `replies` is m_nReplyCount, which starts at -1.
struct StatsCase {
    long long ticks;
    // Decoded replies are this plus one: 3 ticks with a value of 1 mean 2 replies, so 1 poll
    // failed, 33.3333 percent.
    long long replies;
    const char* failed;
    const char* percent;
};

TEST(FailedPolls, CountAndShare) {
    const StatsCase cases[] = {
        {1, -1, "1", "100.0000"},
        {3, 1, "1", "33.3333"},  // 3 ticks, 2 decoded replies
        {3, 2, "0", "0.0000"},
        {7, 1, "5", "71.4286"},
        // Beyond 2^31 / 100 failed polls a 32-bit product would wrap.
        {30000000, -1, "30000000", "100.0000"},
        {50000000, 24999999, "25000000", "50.0000"},
        {2147483647, -1, "2147483647", "100.0000"},
        {3000000000LL, 999999999, "2000000000", "66.6667"},
    };
    for (const StatsCase& c : cases) {
        // The expected text also serves as the expected number, so the count and its display are
        // checked against one value.
        EXPECT_EQ(FailedPolls(c.ticks, c.replies), std::stoll(c.failed)) << c.ticks;
        EXPECT_EQ(FailedPollsText(c.ticks, c.replies), c.failed) << c.ticks;
        EXPECT_EQ(FailedPercentText(c.ticks, c.replies), c.percent) << c.ticks;
    }
}

TEST(FailedPolls, NoTicksGivesZeroShare) {
    // Zero or negative ticks must not reach the division.
    EXPECT_EQ(FailedPercentText(0, -1), "0.0000");
    EXPECT_EQ(FailedPercentText(-5, -1), "0.0000");
}

}  // namespace
