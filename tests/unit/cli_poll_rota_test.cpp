// SPDX-License-Identifier: GPL-3.0-or-later
// The order in which watch polls several meters, on a fake clock: rounds back to back as with
// --interval 0, each poll costing what it would on the wire.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/session/PollRota.h"

namespace {

using cli::PollRota;
using std::chrono::milliseconds;

constexpr int kTimeoutMs = 1000;  // an attempt at a silent meter
constexpr int kUsualRetries = 1;

// A line of meters: the answering ones cost `liveMs` a poll; a silent one a timeout an
// attempt; a garbled one a bad reply (as long as an answer) an attempt.
struct Line {
    std::vector<std::uint8_t> addresses;
    std::map<int, std::pair<int, int>> silentMs;  // address -> silent from, until (ms)
    std::set<int> garbled;
    int liveMs = 200;
};

// What a poll did: "5" answered, "9x" one attempt heard nothing, "9xx" it and its retry,
// "7!!" two bad replies.
struct Poll {
    std::string what;
    int address = 0;
    bool answered = false;
    int startMs = 0;
};

const PollRota::TimePoint kStart = PollRota::TimePoint{} + std::chrono::hours(1);

int MsSinceStart(PollRota::TimePoint t) {
    return static_cast<int>(std::chrono::duration_cast<milliseconds>(t - kStart).count());
}

// Rounds as watch runs them, until a round would start at `untilMs`; empty rounds are left out.
std::vector<std::vector<Poll>> RunRounds(const Line& line, int untilMs) {
    PollRota rota(line.addresses);
    PollRota::TimePoint t = kStart;
    std::vector<std::vector<Poll>> rounds;
    while (MsSinceStart(t) < untilMs) {
        rota.BeginRound();
        std::vector<Poll> round;
        while (const auto turn = rota.NextTurn(t)) {
            const int address = line.addresses[*turn];
            const int at = MsSinceStart(t);
            const auto silent = line.silentMs.find(address);
            Poll poll{std::to_string(address), address, false, at};
            const int attempts = 1 + rota.Retries(*turn, kUsualRetries);
            if (silent != line.silentMs.end() && at >= silent->second.first &&
                at < silent->second.second) {
                poll.what += std::string(static_cast<std::size_t>(attempts), 'x');
                t += milliseconds(attempts * kTimeoutMs);
                rota.Polled(*turn, PollRota::Outcome::Silent, t);
            } else if (line.garbled.count(address) > 0) {
                poll.what += std::string(static_cast<std::size_t>(attempts), '!');
                t += milliseconds(attempts * line.liveMs);
                rota.Polled(*turn, PollRota::Outcome::Failed, t);
            } else {
                poll.answered = true;
                t += milliseconds(line.liveMs);
                rota.Polled(*turn, PollRota::Outcome::Answered, t);
            }
            round.push_back(poll);
        }
        if (round.empty()) {
            // Every meter waits: the next round waits for the first of them.
            EXPECT_GT(rota.NextDue(), t);
            t = rota.NextDue();
        } else {
            rounds.push_back(round);
        }
    }
    return rounds;
}

// "1 2 8xx 9xx | 1 2 (x6) | 1 2 8x": rounds apart, a run of the same round counted.
std::string Trace(const std::vector<std::vector<Poll>>& rounds) {
    std::vector<std::string> texts;
    for (const std::vector<Poll>& round : rounds) {
        std::string text;
        for (const Poll& poll : round) {
            text += (text.empty() ? "" : " ") + poll.what;
        }
        texts.push_back(text);
    }
    std::string trace;
    for (std::size_t i = 0; i < texts.size();) {
        std::size_t same = 1;
        while (i + same < texts.size() && texts[i + same] == texts[i]) {
            ++same;
        }
        trace += (trace.empty() ? "" : " | ") + texts[i] +
                 (same > 1 ? " (x" + std::to_string(same) + ")" : "");
        i += same;
    }
    return trace;
}

constexpr std::pair<int, int> kAlways{0, 1 << 30};

TEST(PollRotaOrder, TheDeadWaitAtTheRoundsEndOneARoundWithoutRetries) {
    const struct {
        const char* name;
        Line line;
        int untilMs;
        const char* trace;
    } rows[] = {
        {"a dead meter waits 1, 2, 4 s after its attempt, and once silent gets no retry",
         {{1, 9}, {{9, kAlways}}, {}},
         12000,
         "1 9xx | 1 (x4) | 1 9x | 1 (x9) | 1 9x | 1 (x19) | 1 9x"},
        {"two dead never in one round: the second new one still in turn, then one a round",
         {{1, 2, 8, 9}, {{8, kAlways}, {9, kAlways}}, {}},
         15000,
         "1 2 8xx 9xx | 1 2 8x | 1 2 9x | 1 2 | 1 2 8x | 1 2 9x | 1 2 (x6) | 1 2 8x | 1 2 9x"},
        {"of the dead whose wait is over, the one whose wait ended first, wherever it stands",
         {{9, 8, 1}, {{9, kAlways}, {8, kAlways}}, {}, 3000},
         40000,
         "9xx 8xx 1 | 1 9x | 1 8x | 1 9x | 1 8x | 1 9x | 1 8x | 1 | 1 9x | 1 8x"},
        {"a meter that falls silent costs its retry once, and no dead one is tried beside it",
         {{1, 2, 9}, {{9, kAlways}, {2, {5000, 1 << 30}}}, {}},
         13000,
         "1 2 9xx | 1 2 (x2) | 1 2 9x | 1 2 | 1 2xx | 1 9x | 1 2x | 1 (x9) | 1 2x | 1 9x"},
        {"an answer puts a meter back in every round, at its place in the list",
         {{1, 9, 2}, {{9, {0, 4000}}}, {}},
         7000,
         "1 9xx 2 | 1 2 | 1 2 9x | 1 2 (x4) | 1 2 9 | 1 9 2"},
        {"every meter dead: one a round, the rounds waiting for the first wait to end",
         {{8, 9}, {{8, kAlways}, {9, kAlways}}, {}},
         14000,
         "8xx 9xx | 8x | 9x | 8x | 9x | 8x | 9x"},
        {"a meter that answers garbled is no silent one: it keeps its retry",
         {{1, 7}, {}, {7}},
         2000,
         "1 7!! | 1 (x4) | 1 7!!"},
        {"one meter alone is polled at every turn, with its retry",
         {{9}, {{9, kAlways}}, {}},
         5000,
         "9xx (x3)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Trace(RunRounds(row.line, row.untilMs)), row.trace);
    }
}

// 16 live meters at a poll's wire time and 2 dead ones at places apart in the list, for ten
// minutes: once both are known, no live meter waits more than one round and one timeout (and
// a margin of 100 ms), whichever place the dead ones have.
TEST(PollRotaOrder, OnceTheDeadAreKnownALiveMetersGapIsAtMostARoundAndATimeout) {
    const int kPollMs = 185;
    const std::vector<std::vector<std::uint8_t>> lists = {
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 21},
        {20, 1, 2, 3, 4, 5, 6, 7, 8, 21, 9, 10, 11, 12, 13, 14, 15, 16},
        {1, 2, 3, 4, 5, 6, 7, 20, 8, 9, 10, 11, 12, 13, 14, 15, 21, 16},
    };
    for (const std::vector<std::uint8_t>& addresses : lists) {
        SCOPED_TRACE(
            ::testing::PrintToString(std::vector<int>(addresses.begin(), addresses.end())));
        const Line line{addresses, {{20, kAlways}, {21, kAlways}}, {}, kPollMs};
        const std::vector<std::vector<Poll>> rounds = RunRounds(line, 600000);
        ASSERT_GT(rounds.size(), 100u);
        std::map<int, int> last;
        int worst = 0;
        int deadAttempts = 0;
        for (std::size_t r = 0; r < rounds.size(); ++r) {
            for (const Poll& poll : rounds[r]) {
                if (!poll.answered) {
                    EXPECT_EQ(poll.what.size(), r == 0 ? 4u : 3u) << "round " << r;
                    ++deadAttempts;
                    continue;
                }
                if (r > 1) {
                    worst = std::max(worst, poll.startMs - last[poll.address]);
                }
                last[poll.address] = poll.startMs;
            }
        }
        EXPECT_LE(worst, 16 * kPollMs + kTimeoutMs + 100);
        EXPECT_GT(worst, 16 * kPollMs) << "the dead were tried";
        // Each waits its minute at last: some 7 tries before it, then one a minute.
        EXPECT_GE(deadAttempts, 2 * (7 + 8));
        EXPECT_LE(deadAttempts, 2 * (7 + 10));
    }
}

}  // namespace
