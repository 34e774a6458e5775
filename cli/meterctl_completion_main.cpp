// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl_completion TEMPLATE OUTPUT: the bash completion file, meterctl's part written from
// its command and option tables into the template; run by the build.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/options/CompletionScript.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: meterctl_completion TEMPLATE OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "meterctl_completion: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::optional<std::string> file = cli::CompletionFile(text.str());
    if (!file) {
        std::fprintf(stderr, "meterctl_completion: %s has no line \"# @MeterctlTables@\"\n",
                     argv[1]);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << *file;
    out.close();
    if (!out) {
        std::fprintf(stderr, "meterctl_completion: cannot write %s\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
