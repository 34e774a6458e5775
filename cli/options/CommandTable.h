// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands/Job.h"
#include "cli/options/CliOptions.h"
#include "cli/options/CompletionOffer.h"

class Journal;

namespace cli {

class MeterSession;

// meterctl's commands, a row each: the parser, the dispatch, the help texts and the bash
// completion are made from the rows, so a command is its enum value, its row here with its
// help, and the file that runs it.

// What a command runs with. A command that talks to a meter gets the line's session (opened
// for it unless it opens the port itself), the journal of writes and the device of --port.
struct CommandRun {
    const CliOptions& options;
    std::optional<Job> job = {};  // apply: the job file, read before the port is opened
    MeterSession* session = nullptr;
    Journal* journal = nullptr;
    std::string device = {};

    MeterSession& Session() const { return *session; }
};

enum class Line {
    None,         // talks to no meter: no port, no line options in its help
    Opened,       // the port is opened at the line before it runs
    OpensItself,  // gets the session closed (diagnose: a port that cannot be opened is a finding)
};

// What the completion offers for one of a command's arguments.
struct ArgumentOffer {
    int position = 0;             // 0 the first argument, 1 the second
    std::string_view after = {};  // for the second: the first it follows
    Offer offer = {};
};

// A command's words in the help.
struct CommandHelp {
    const char* form;      // the overview's lines: the form and what it does
    const char* details;   // more words, for the command's own help
    const char* examples;  // command lines, each with what it does
};

struct CommandRow {
    std::string_view name = {};  // its word on the command line
    Command command = Command::Read;
    int arguments = 0;                       // positional arguments after the command word
    std::vector<OutputFormat> formats = {};  // what --format may name, the first the default
    bool severalMeters = false;              // takes several --address
    Line line = Line::Opened;
    CommandHelp help = {"", "", ""};
    std::string (*moreDetails)() = nullptr;  // figures worked out for its help
    // The positional arguments into the options; what is wrong in one line, else empty.
    std::string (*takeArguments)(const std::vector<std::string>& args, CliOptions& o) = nullptr;
    std::vector<ArgumentOffer> argumentOffers = {};
    // What can fail before the port is opened (a job file, the report's target): the exit
    // status, 0 to go on.
    int (*prepare)(CommandRun& run) = nullptr;
    int (*run)(CommandRun& run) = nullptr;
};

// In the order the overview lists them.
std::span<const CommandRow> CommandRows();
const CommandRow& RowOf(Command command);
// The row of a command word; nullptr for one meterctl does not know.
const CommandRow* CommandNamed(std::string_view word);

}  // namespace cli
