// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands/SettingWrite.h"
#include "meter/Reading.h"

namespace cli {

// A job for meterctl apply: the settings a meter should hold, any of them, as a JSON object
// {"pt": 100, "ct": 50, "wiring": "3p4w-unbalanced", "address": 5, "baud": 19200,
//  "parity": "even"}.
struct Job {
    std::optional<unsigned> pt;
    std::optional<unsigned> ct;
    std::optional<unsigned> wiring;   // the code 0..5
    std::optional<unsigned> address;  // 1..255
    std::optional<unsigned> baud;     // one of the five rates
    std::optional<unsigned> parity;   // the host's index: 0 none, 1 odd, 2 even

    // The settings in the order they are written: PT, CT, wiring, then address, parity and
    // baud rate, the ones that move the meter last.
    std::vector<Setting> InWriteOrder() const;
};

struct JobRead {
    std::optional<Job> job;
    std::string error;  // for no job: what is wrong, naming the key (or the place in the file)
};

// Strict: an object, known keys each once, whole numbers in range, the words meterctl takes;
// at least one setting. `name` heads the messages.
JobRead ParseJob(std::string_view text, const std::string& name);

// The job that sets a meter to these settings, as the file apply --save writes. A setting
// the block holds in a code no job can name (a baud or parity code the meter should not
// hold, a wiring code above 5) is left out, and its key added to `leftOut`.
std::string JobText(const meter::SettingsBlock& settings, std::vector<std::string>* leftOut);

}  // namespace cli
