// SPDX-License-Identifier: GPL-3.0-or-later
// Meters that join and leave a running simulated line, and metersim's commands for it.

#include <gtest/gtest.h>

#include <string>

#include "sim/JoinCommands.h"
#include "sim/MeterSimulator.h"

namespace {

TEST(SimJoin, CommandsAreReadOrRefusedWithTheReason) {
    using Kind = JoinCommand::Kind;
    const struct {
        const char* line;
        Kind kind;
        int address;
        int baud;
        int parity;
        const char* error;
    } rows[] = {
        {"join", Kind::Join, 1, 9600, 0, ""},
        {"join 7", Kind::Join, 7, 9600, 0, ""},
        {"  join 7 19200 even\r", Kind::Join, 7, 19200, 2, ""},
        {"leave 7", Kind::Leave, 7, 9600, 0, ""},
        {"join 0", Kind::Bad, 1, 9600, 0, "an address is 1..255"},
        {"join 7 9601", Kind::Bad, 7, 9600, 0, "a baud rate is"},
        {"join 7 9600 mark", Kind::Bad, 7, 9600, 0, "a parity is"},
        {"join 1 9600 none 4", Kind::Bad, 1, 9600, 0, "join takes"},
        {"leave", Kind::Bad, 1, 9600, 0, "leave takes ADDR"},
        {"part 1", Kind::Bad, 1, 9600, 0, "commands: join"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        const JoinCommand command = ParseJoinCommand(row.line);
        EXPECT_EQ(command.kind, row.kind);
        EXPECT_NE(command.error.find(row.error), std::string::npos) << command.error;
        if (row.kind != Kind::Bad) {
            EXPECT_EQ(command.identity.address, row.address);
            EXPECT_EQ(command.identity.baud, row.baud);
            EXPECT_EQ(command.identity.parity, row.parity);
        }
    }
}

TEST(SimJoin, MetersJoinAndLeaveARunningLine) {
    MeterSimulator sim;
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    sim.Join({1, 9600, 0}, [](MeterModel& m) { m.SetEnergy(0, 123456); });
    sim.Join({5, 9600, 0});
    EXPECT_EQ(sim.MetersAt(1), 2);
    EXPECT_EQ(sim.MetersAt(5), 1);
    EXPECT_EQ(sim.MeterCount(), 3u);
    sim.WithModel(
        1, [](MeterModel& m) { EXPECT_EQ(m.Energy(0), 123456u) << "set up before it joined"; });
    EXPECT_EQ(sim.Leave(1), 2);
    EXPECT_EQ(sim.Leave(1), 0);
    EXPECT_EQ(sim.MeterCount(), 1u);
    EXPECT_EQ(sim.Identity().address, 5);
}

}  // namespace
