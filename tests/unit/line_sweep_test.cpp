// SPDX-License-Identifier: GPL-3.0-or-later
// The search for a meter: line settings commonest first, the time of a silent probe at each
// rate, and the time left at any point of a search.

#include <gtest/gtest.h>

#include <vector>

#include "core/LineSweep.h"

namespace {

constexpr int N = 0;
constexpr int O = 1;
constexpr int E = 2;

TEST(LineSweep, CommonestFirstThenTheRest) {
    const std::vector<LineSetting> expected = {
        {9600, N}, {9600, E}, {19200, N}, {19200, E}, {4800, N}, {4800, E}, {9600, O}, {19200, O},
        {4800, O}, {2400, N}, {2400, E},  {2400, O},  {1200, N}, {1200, E}, {1200, O},
    };
    const std::span<const LineSetting> all = LineSettingsCommonestFirst();
    EXPECT_EQ(std::vector<LineSetting>(all.begin(), all.end()), expected);
    const int bauds[] = {19200, 1200, 4800, 2400, 9600};
    const int parities[] = {E, O, N};
    EXPECT_EQ(SweepLineSettings(bauds, parities), expected);
}

TEST(LineSweep, ASubsetKeepsTheOrder) {
    const struct {
        std::vector<int> bauds;
        std::vector<int> parities;
        std::vector<LineSetting> lines;
    } rows[] = {
        {{4800, 9600}, {E, N}, {{9600, N}, {9600, E}, {4800, N}, {4800, E}}},
        {{1200}, {O, E}, {{1200, E}, {1200, O}}},
        {{19200}, {O}, {{19200, O}}},
        {{300}, {N}, {}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SweepLineSettings(row.bauds, row.parities), row.lines) << row.bauds[0];
    }
}

// The request (8 characters) on the wire, then the wait: the timeout, or the reply's 7
// characters and the silence after them (3.5 characters, 20 ms at least) when longer.
TEST(LineSweep, ASilentProbeTakesTheRequestAndTheWait) {
    const struct {
        int baud;
        std::uint32_t timeout;
        std::uint32_t wait;
        std::uint32_t probe;
    } rows[] = {
        {19200, 40, 40, 45},   {9600, 40, 40, 50},
        {4800, 40, 40, 59},    {2400, 40, 53, 90},  // 33 ms of reply, 20 ms of silence
        {1200, 40, 98, 172},  // 65 ms of reply, 33 ms of silence; 74 ms of request
        {9600, 100, 100, 110}, {9600, 1, 29, 39},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.baud);
        EXPECT_EQ(ProbeWaitMs(row.baud, row.timeout), row.wait);
        EXPECT_EQ(SilentProbeMs(row.baud, row.timeout), row.probe);
    }
}

TEST(LineSweep, ThePlanGoesThroughEachLineInTurn) {
    const SweepPlan plan({{9600, N}, {19200, E}}, 3, 7, 40);
    ASSERT_EQ(plan.ProbeCount(), 10u);
    const struct {
        std::size_t index;
        std::size_t line;
        int address;
        std::uint64_t left;
    } rows[] = {
        {0, 0, 3, 5 * 50 + 5 * 45},
        {4, 0, 7, 50 + 5 * 45},
        {5, 1, 3, 5 * 45},
        {9, 1, 7, 45},
        {10, 0, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        if (row.index < plan.ProbeCount()) {
            EXPECT_EQ(plan.At(row.index).line, row.line);
            EXPECT_EQ(plan.At(row.index).address, row.address);
        }
        EXPECT_EQ(plan.MsFrom(row.index), row.left);
    }
}

// The likely places first: address 1 at the factory line, at every other line, the known
// places; then the sweep, each place once.
TEST(LineSweep, TheLikelyPlacesComeFirst) {
    using Places = std::vector<SweepPlace>;
    const struct {
        const char* name;
        std::vector<LineSetting> lines;
        int from;
        int to;
        Places known;
        Places expected;
        std::size_t likely;
    } rows[] = {
        {"address 1 at each line, the factory line first",
         {{19200, E}, {9600, N}},
         1,
         3,
         {},
         {{{9600, N}, 1},
          {{19200, E}, 1},
          {{19200, E}, 2},
          {{19200, E}, 3},
          {{9600, N}, 2},
          {{9600, N}, 3}},
         2},
        {"the factory line not asked for",
         {{19200, E}, {4800, N}},
         1,
         2,
         {},
         {{{19200, E}, 1}, {{4800, N}, 1}, {{19200, E}, 2}, {{4800, N}, 2}},
         2},
        {"known places after address 1, once each, only where asked",
         {{9600, N}, {4800, E}},
         1,
         3,
         {{{4800, E}, 3}, {{9600, N}, 1}, {{4800, E}, 3}, {{2400, N}, 2}, {{9600, N}, 9}},
         {{{9600, N}, 1},
          {{4800, E}, 1},
          {{4800, E}, 3},
          {{9600, N}, 2},
          {{9600, N}, 3},
          {{4800, E}, 2}},
         3},
        {"address 1 outside the range",
         {{9600, N}},
         5,
         6,
         {{{9600, N}, 6}},
         {{{9600, N}, 6}, {{9600, N}, 5}},
         1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const SweepPlan plan(row.lines, row.from, row.to, 40, row.known);
        Places probes;
        for (std::size_t i = 0; i < plan.ProbeCount(); ++i) {
            probes.push_back({plan.Lines()[plan.At(i).line], plan.At(i).address});
        }
        EXPECT_EQ(probes, row.expected);
        EXPECT_EQ(plan.LikelyCount(), row.likely);
    }
}

TEST(LineSweep, TheFactoryLineIsWhatFactoryInitialisationWrites) {
    EXPECT_EQ(FactoryLineSetting(), (LineSetting{9600, N}));
}

// 15 probes at address 1 take under two seconds at the default wait.
TEST(LineSweep, AddressOneEverywhereIsQuick) {
    const std::span<const LineSetting> all = LineSettingsCommonestFirst();
    const SweepPlan plan({all.begin(), all.end()}, 1, 247, 100);
    ASSERT_EQ(plan.LikelyCount(), 15u);
    EXPECT_EQ(plan.MsFrom(0) - plan.MsFrom(15), 3u * (105 + 110 + 119 + 137 + 174));
}

// A gateway's wait is the same for every probe.
TEST(LineSweep, AFixedProbeTime) {
    SweepPlan plan({{9600, N}}, 1, 20, 100);
    plan.SetSilentProbeMs(1500);
    EXPECT_EQ(plan.MsFrom(0), 20u * 1500u);
    EXPECT_EQ(plan.MsFrom(19), 1500u);
    EXPECT_EQ(plan.SilentMs(3), 1500u);
}

// Every address at every setting when nothing answers: 247 x 3 parities x (45 + 50 + 59 + 90
// + 172) ms at --timeout 40, a little over five minutes.
TEST(LineSweep, TheWholeSearch) {
    const std::span<const LineSetting> all = LineSettingsCommonestFirst();
    const SweepPlan plan({all.begin(), all.end()}, 1, 247, 40);
    EXPECT_EQ(plan.ProbeCount(), 15u * 247u);
    EXPECT_EQ(plan.MsFrom(0), 247u * 3u * (45 + 50 + 59 + 90 + 172));
}

}  // namespace
