// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl factory-init against the simulated meter: asked first when the line in use leaves
// its last steps unheard, and afterwards the meter looked for where the steps may have left it,
// with the commands that reach it and finish the job.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "link/ModbusFrames.h"
#include "meter/MeterMap.h"
#include "sim/MeterSimulator.h"
#include "tests/support/CliRun.h"

namespace {

using Args = std::vector<std::string>;

int WritesHeard(MeterSimulator& sim) {
    // Kept in one local copy so that begin and end belong to the same container. In each frame
    // byte 0 is the address and byte 1 the function code, so both kinds of write are counted
    // whatever register they go to.
    const auto heard = sim.Heard();
    return static_cast<int>(std::count_if(heard.begin(), heard.end(), [](const auto& frame) {
        return frame[1] == kFnWriteSingle || frame[1] == kFnWriteMultiple;
    }));
}

const char* ParityWord(int parity) {
    // Any code other than 0 and 1 reads as even, so callers must keep to 0, 1 and 2.
    return parity == 0 ? "none" : parity == 1 ? "odd" : "even";
}

// factory-init at the meter's own address and line.
Args FactoryInit(const MeterSimulator& sim, const MeterIdentity& at, Args extra) {
    Args args{"factory-init",
              "--port",
              sim.DevicePath(),
              "--address",
              std::to_string(at.address),
              "--baud",
              std::to_string(at.baud),
              "--parity",
              ParityWord(at.parity),
              "--timeout",
              "300"};
    // The row's own options go last, behind the address and line that match the meter at the start
    // of the run.
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// "meterctl --port DEV --baud 9600 --parity even --address 7 " as meterctl prints it.
std::string At(const MeterSimulator& sim, const MeterIdentity& place) {
    // The order of the options must be the one meterctl prints, since the tests search for this
    // text literally. The trailing space lets a caller append the command directly.
    return "meterctl --port " + sim.DevicePath() + " --baud " + std::to_string(place.baud) +
           " --parity " + ParityWord(place.parity) + " --address " + std::to_string(place.address) +
           " ";
}

// The commands meterctl printed after `heading`, each line "  meterctl ARGS", as arguments.
std::vector<Args> CommandsAfter(const std::string& err, const std::string& heading) {
    std::vector<Args> commands;
    std::size_t at = err.find(heading);
    // A heading that was not printed gives an empty list, so a caller has to check the size before
    // it loops over the commands.
    if (at == std::string::npos) {
        return commands;
    }
    // Skips the rest of the heading's own line; the commands start on the next one.
    at = err.find('\n', at) + 1;
    const std::string prefix = "  meterctl ";
    // Stops at the first line without the indented prefix, so only the block directly under the
    // heading is taken. The program name is part of the prefix and so does not end up among the
    // arguments.
    while (err.compare(at, prefix.size(), prefix) == 0) {
        const std::size_t end = err.find('\n', at);
        Args args;
        std::string word;
        // The added space ends the last word, which would otherwise never be pushed: "set baud
        // 9600" gives three arguments, not two.
        for (const char c : err.substr(at + prefix.size(), end - at - prefix.size()) + " ") {
            if (c == ' ') {
                // Two spaces in a row give no empty argument.
                if (!word.empty()) {
                    args.push_back(word);
                }
                word.clear();
            } else {
                word += c;
            }
        }
        commands.push_back(args);
        at = end + 1;
    }
    return commands;
}

// A command still to be run, with the address and line the meter will have at that moment, not the
// ones it has when the command is printed.
struct Step {
    MeterIdentity at;
    const char* command;
};

TEST(CliFactoryInit, LooksForTheMeterAtItsFactoryPlace) {
    const struct {
        const char* name;
        MeterIdentity meter;
        Args options;
        SimFault fault;  // from the baud step on, for `count` requests
        // Counts from the write of the baud rate. With 3 the baud, parity and address steps are
        // all lost. With 2 the address step gets through at the old line, so the meter ends at
        // address 1, 19200,E,8,1. With -1 the silence does not end, and the search afterwards
        // finds nothing either.
        int count;
        int status;
        const char* err;
        // Each place is the one the command before it leaves: set baud 9600 at 19200,E is followed
        // by set parity none at 9600,E and then set address 1 at 9600,N.
        std::vector<Step> next;  // the commands printed to finish, in order
        // Where the meter really is after the run, including the rows where meterctl fails.
        MeterIdentity after;
    } rows[] = {
        {"from 9600, none", {5, 9600, 0}, {"--yes"}, SimFault::None, 0, 0, "", {}, {1, 9600, 0}},
        {"from 19200, none at address 1: the unheard steps change nothing",
         {1, 19200, 0},
         {"--yes"},
         SimFault::None,
         0,
         0,
         "",
         {},
         {1, 9600, 0}},
        {"from 9600, even: the address step goes unheard",
         {5, 9600, 2},
         {"--force"},
         SimFault::None,
         0,
         1,
         "the meter answers at address 5, 9600,N,8,2: the address step went unheard",
         {{{5, 9600, 0}, "set address 1"}},
         {5, 9600, 0}},
        {"from 19200, even at 7: parity and address go unheard",
         {7, 19200, 2},
         {"--force"},
         SimFault::None,
         0,
         1,
         "the meter answers at address 7, 9600,E,8,1: the parity and address steps went unheard",
         {{{7, 9600, 2}, "set parity none"}, {{7, 9600, 0}, "set address 1"}},
         {7, 9600, 2}},
        {"the meter hears none of the moving steps: it stays where it was",
         {7, 19200, 2},
         {"--force"},
         SimFault::Silence,
         3,
         1,
         "the meter answers at address 7, 19200,E,8,1: the baud, parity and address steps went "
         "unheard",
         {{{7, 19200, 2}, "set baud 9600"},
          {{7, 9600, 2}, "set parity none"},
          {{7, 9600, 0}, "set address 1"}},
         {7, 19200, 2}},
        {"only the address taken: the factory address at the old line",
         {7, 19200, 2},
         {"--force"},
         SimFault::Silence,
         2,
         1,
         "the meter answers at address 1, 19200,E,8,1: the baud and parity steps went unheard",
         {{{1, 19200, 2}, "set baud 9600"}, {{1, 9600, 2}, "set parity none"}},
         {1, 19200, 2}},
        {"nowhere",
         {7, 19200, 2},
         {"--force"},
         SimFault::Silence,
         -1,
         1,
         "the meter answers at none of: address 1, 9600,N,8,2; address 7, 9600,E,8,1; address 7, "
         "9600,N,8,2; address 1, 19200,E,8,1; address 7, 19200,E,8,1; to look everywhere: "
         "meterctl --port ",
         {},
         {7, 19200, 2}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MeterSimulator sim(row.meter);
        std::string error;
        ASSERT_TRUE(sim.Start(&error)) << error;
        // Moves the settings away from their factory values first, so that the wiring of 0 checked
        // after the run has to come from factory-init.
        sim.WithModel([](MeterModel& m) { m.SetRegister(meter::kSystemBlock + 1, 3); });
        // The fault is tied to the write of the baud register, so the steps before it still reach
        // the meter in the silent rows.
        if (row.fault != SimFault::None) {
            sim.SetFaultAtWrite(row.fault, row.count, reg::kBaud);
        }
        const CliRun run = Meterctl(FactoryInit(sim, row.meter, row.options));
        EXPECT_EQ(run.status, row.status) << run.err;
        // An empty text is found at position 0, so the rows that succeed ask nothing of standard
        // error here.
        EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
        std::size_t from = 0;
        for (const Step& step : row.next) {
            const std::string line = "\n  " + At(sim, step.at) + step.command + "\n";
            const std::size_t at = run.err.find(line, from);
            EXPECT_NE(at, std::string::npos) << line << "in order in\n" << run.err;
            // Goes on one character past the match, not past its end: the newline that closes one
            // command line also opens the next, and skipping it would miss the following command.
            // After a failed search the position stays, so the later commands are still checked.
            from = at == std::string::npos ? from : at + 1;
        }
        if (!row.next.empty()) {
            // The first command left is addressed to where the meter was found, so the read
            // command offered for trying it must name the same place.
            const MeterIdentity found = row.next.front().at;
            EXPECT_NE(run.err.find("\n  " + At(sim, found) + "read\n"), std::string::npos)
                << run.err;
        }
        // Taken from the simulator itself, so a wrong report by meterctl cannot hide a meter left
        // somewhere else.
        const MeterIdentity now = sim.Identity();
        EXPECT_EQ(now.address, row.after.address);
        EXPECT_EQ(now.baud, row.after.baud);
        EXPECT_EQ(now.parity, row.after.parity);
        // Holds in every row, even where the meter goes silent for good at the baud step, so the
        // wiring has to be reset before the steps that move the meter.
        sim.WithModel([](MeterModel& m) { EXPECT_EQ(m.Wiring(), 0); });
        if (row.status == 0) {
            EXPECT_NE(run.out.find("Factory settings in place; meter 1 at "), std::string::npos);
        }
    }
}

TEST(CliFactoryInit, OffATerminalALineThatLeavesStepsUnheardNeedsForce) {
    // Neither the baud rate nor the parity is the factory one, so the steps after the baud step
    // would be sent at 19200 to a meter already listening at 9600.
    const MeterIdentity meter{7, 19200, 2};
    MeterSimulator sim(meter);
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    const CliRun run = Meterctl(FactoryInit(sim, meter, {"--yes"}));
    EXPECT_EQ(run.status, 2) << run.err;
    // The bare literals are wrapped in std::string because a braced list in a range-based for
    // needs one element type, and the parts joined with + are strings already.
    for (const std::string& part : {
             std::string("the line is at 19200,E,8,1: once the meter has taken 9600 baud it will "
                         "not hear the parity and address steps, and will be left at address 7, "
                         "9600,E,8,1\n"),
             "\n  " + At(sim, {7, 19200, 2}) + "set baud 9600\n",
             "\n  " + At(sim, {7, 9600, 2}) + "set parity none\n",
             "\n  " + At(sim, {7, 9600, 0}) + "factory-init\n",
             std::string("give --force"),
         }) {
        EXPECT_NE(run.err.find(part), std::string::npos) << part << "\nin\n" << run.err;
    }
    // The refusal must come before the first write, including the steps that the meter would have
    // heard, so the meter is left untouched.
    EXPECT_EQ(WritesHeard(sim), 0);
    EXPECT_EQ(sim.Identity().baud, 19200);
}

// What meterctl prints to copy does the job when run: the moves before, or the steps left after.
TEST(CliFactoryInit, ThePrintedCommandsLeaveTheMeterAtItsFactoryPlace) {
    const struct {
        const char* name;
        Args options;
        const char* heading;
        // Refused, nothing has been done yet: set baud, set parity and factory-init make 3.
        // Forced, the baud step has already taken, which leaves parity and address, so 2.
        std::size_t commands;
    } rows[] = {
        {"refused: the moves first, then factory-init", {"--yes"}, "to move it there first:", 3},
        {"forced: the steps left", {"--force"}, "to finish the factory settings:", 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const MeterIdentity meter{7, 19200, 2};
        MeterSimulator sim(meter);
        std::string error;
        ASSERT_TRUE(sim.Start(&error)) << error;
        const CliRun run = Meterctl(FactoryInit(sim, meter, row.options));
        const std::vector<Args> commands = CommandsAfter(run.err, row.heading);
        // Ends the test on a wrong count, since a heading that is not found gives no commands and
        // the loop below would then run nothing.
        ASSERT_EQ(commands.size(), row.commands) << run.err;
        // Run in the printed order, as each command addresses the meter where the one before has
        // left it. Copied by value because --yes may be added.
        for (Args args : commands) {
            // No --force is needed here: by this point the meter and the line are both at 9600,N,
            // so every step is heard.
            if (args.back() == "factory-init") {
                args.push_back("--yes");  // off a terminal
            }
            const CliRun next = Meterctl(args);
            EXPECT_EQ(next.status, 0) << next.err;
        }
        const MeterIdentity now = sim.Identity();
        EXPECT_EQ(now.address, 1);
        EXPECT_EQ(now.baud, 9600);
        EXPECT_EQ(now.parity, 0);
    }
}

// On a terminal the question comes even with --yes when the last steps will go unheard, and
// not at all when every step is confirmed.
TEST(CliFactoryInit, AsksOnATerminalEvenWithYes) {
    const struct {
        const char* name;
        MeterIdentity meter;
        const char* answer;
        bool asked;
        // Answering yes still gives 1, because the meter ends at address 7, 9600,E and not at its
        // factory place.
        int status;
        // All 9 writes are heard when the meter is already at 9600,N. From 19200,E it hears 7,
        // since the parity and address steps are sent at the old line after the baud change. An
        // answer of no must leave 0.
        int writes;
    } rows[] = {
        {"unheard steps, no", {7, 19200, 2}, "n", true, 1, 0},
        {"unheard steps, yes", {7, 19200, 2}, "y", true, 1, 7},
        {"every step confirmed", {1, 9600, 0}, "", false, 0, 9},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MeterSimulator sim(row.meter);
        std::string error;
        ASSERT_TRUE(sim.Start(&error)) << error;
        const CliRun run = MeterctlOnTerminal(FactoryInit(sim, row.meter, {"--yes"}), row.answer);
        // The question is looked for in run.out, where the terminal run leaves it. Comparing with
        // the flag also fails a row that asks when it should not.
        EXPECT_EQ(run.out.find("to its factory settings (wiring 0, energy totals cleared, address "
                               "1, 9600 baud, no parity) all the same? [y/N]") != std::string::npos,
                  row.asked)
            << run.out;
        EXPECT_EQ(run.status, row.status) << run.out;
        EXPECT_EQ(WritesHeard(sim), row.writes);
    }
}

}  // namespace
