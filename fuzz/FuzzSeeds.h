// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// `<target> -write_seeds=DIR` writes the target's seed inputs into DIR and ends the process.
// Each target calls this first thing from LLVMFuzzerInitialize, before libFuzzer reads its
// own flags, so the seeds are made by the code that reads their layout.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzData.h"

inline void WriteSeedsIfAsked(int argc, char** argv, std::vector<FuzzBytes> (*seeds)()) {
    constexpr std::string_view kFlag = "-write_seeds=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, kFlag.size()) != kFlag) {
            continue;
        }
        const std::filesystem::path dir(arg.substr(kFlag.size()));
        std::filesystem::create_directories(dir);
        int n = 0;
        for (const FuzzBytes& seed : seeds()) {
            std::ofstream out(dir / ("seed-" + std::to_string(n++)), std::ios::binary);
            out.write(reinterpret_cast<const char*>(seed.data()),
                      static_cast<std::streamsize>(seed.size()));
        }
        std::exit(0);
    }
}

// Command lines as the command-line targets read them: the arguments, NUL between them.
inline std::vector<FuzzBytes> CommandLineSeeds(const std::vector<std::vector<std::string>>& lines) {
    std::vector<FuzzBytes> seeds;
    for (const std::vector<std::string>& line : lines) {
        FuzzWriter seed;
        for (std::size_t i = 0; i < line.size(); ++i) {
            seed.Raw(i == 0 ? line[i] : std::string(1, '\0') + line[i]);
        }
        seeds.push_back(seed.Bytes());
    }
    return seeds;
}
