// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl: the meter from a shell.

#include <string>
#include <vector>

#include "cli/commands/Commands.h"

int main(int argc, char** argv) {
    return cli::RunMeterctl(std::vector<std::string>(argv + 1, argv + argc));
}
