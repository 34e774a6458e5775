// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl: the meter from a shell.

#include <csignal>
#include <string>
#include <vector>

#include "cli/commands/Commands.h"

int main(int argc, char** argv) {
    // A reader that goes away (`meterctl ... | head`) is a failed write, not the end of a
    // command that may be writing to a meter; and a file size limit is a failed write too,
    // which the records and reports take back (EFBIG) instead of dying half-way.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    return cli::RunMeterctl(std::vector<std::string>(argv + 1, argv + argc));
}
