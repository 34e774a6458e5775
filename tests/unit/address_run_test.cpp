// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of a run of new meters given addresses one after another: what a settings read
// at the waiting place heard, when a meter is written, what is said once, and where the run
// ends.

#include <gtest/gtest.h>

#include <vector>

#include "core/AddressRun.h"

namespace {

constexpr int kSettingsReply = 43;

TEST(AddressRun, OnlyOneCleanReplyAloneIsOneMeter) {
    const struct {
        int count;
        int found;
        Heard heard;
    } rows[] = {
        {0, -1, Heard::Nothing},
        {kSettingsReply, 0, Heard::OneMeter},
        {kSettingsReply, -1, Heard::Unclear},      // a bad CRC: two replies on top of each other
        {kSettingsReply + 2, 0, Heard::Unclear},   // a clean reply with more after it
        {kSettingsReply + 3, 3, Heard::Unclear},   // noise before it
        {2 * kSettingsReply, 0, Heard::Unclear},   // the same reply twice
        {kSettingsReply - 1, -1, Heard::Unclear},  // cut short
        {5, -1, Heard::Unclear},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.count << " bytes, found at " << row.found);
        EXPECT_EQ(JudgeHeard(row.count, row.found, kSettingsReply), row.heard);
    }
}

using Kind = AddressRun::Step::Kind;

// What the run says after each read, in order: a spell at the place is told of once.
TEST(AddressRun, WritesTheNextAddressAndTellsOfAPlaceOnce) {
    AddressRun run(11, 3);
    const struct {
        Heard heard;
        std::uint8_t held;
        Kind kind;
        std::uint8_t address;
    } steps[] = {
        {Heard::Nothing, 1, Kind::Wait, 0},
        {Heard::Unclear, 1, Kind::TwoMeters, 0},
        {Heard::Unclear, 1, Kind::Wait, 0},  // still two: said already
        {Heard::Nothing, 1, Kind::Wait, 0},
        {Heard::Unclear, 1, Kind::TwoMeters, 0},  // two again after a quiet spell
        {Heard::OneMeter, 1, Kind::Write, 11},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const AddressRun::Step step = run.After(steps[i].heard, steps[i].held);
        EXPECT_EQ(step.kind, steps[i].kind);
        EXPECT_EQ(step.address, steps[i].address);
    }
    run.Given(11);
    EXPECT_EQ(run.NextAddress(), 12);
    // The meter given 11 answers at the place again (the place is its address): told once.
    EXPECT_EQ(run.After(Heard::OneMeter, 11).kind, Kind::AlreadyGiven);
    EXPECT_EQ(run.After(Heard::OneMeter, 11).kind, Kind::Wait);
    EXPECT_EQ(run.After(Heard::OneMeter, 1).kind, Kind::Write);
    EXPECT_EQ(run.After(Heard::OneMeter, 1).address, 12);
    run.Given(12);
    run.Given(13);
    EXPECT_TRUE(run.Done());
    EXPECT_EQ(run.After(Heard::OneMeter, 1).kind, Kind::Wait) << "no write past the count";
    EXPECT_EQ(run.Addresses(), (std::vector<std::uint8_t>{11, 12, 13}));
}

TEST(AddressRun, EndsAtTheLastAddressWithoutACount) {
    AddressRun run(254, std::nullopt);
    EXPECT_EQ(run.After(Heard::OneMeter, 1).address, 254);
    run.Given(254);
    EXPECT_EQ(run.NextAddress(), 255);
    run.Given(255);
    EXPECT_FALSE(run.NextAddress()) << "256 is no address";
}

}  // namespace
