// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl apply's job files, and the JSON reader beneath them: whatever the text, a job or
// a message; a job holds only settings in range, and the job saved from a meter's settings
// reads back to settings the meter holds.
// Input: the text of a job file.

#include <string_view>

#include "cli/commands/Job.h"
#include "format/JsonReader.h"
#include "fuzz/FuzzSeeds.h"
#include "meter/MeterMap.h"

using namespace cli;

namespace {

std::vector<FuzzBytes> Seeds() {
    std::vector<FuzzBytes> seeds;
    for (const char* text :
         {R"({"pt": 100, "ct": 50, "wiring": "3p4w-unbalanced", "address": 5, "baud": 19200,
              "parity": "even"})",
          R"({"wiring": 3, "ct": 1e2})", R"({"parity": "\u006fdd", "pt": 1, "pt": 2})",
          "[{\"a\": [true, false, null, -0.5e-3]}]", "{\"pt\": 5,\n}"}) {
        seeds.push_back(FuzzWriter().Raw(std::string(text)).Bytes());
    }
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIfAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A job may begin with a UTF-8 byte-order mark, which the job reader reads past.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    const format::JsonRead json =
        format::ReadJson(text.starts_with(kBom) ? text.substr(kBom.size()) : text);
    FUZZ_CHECK(json.value.has_value() == json.error.empty());
    if (!json.value) {
        FUZZ_CHECK(json.line >= 1 && json.column >= 1);
    }
    const JobRead read = ParseJob(text, "job.json");
    FUZZ_CHECK(read.job.has_value() == read.error.empty());
    FUZZ_CHECK(!read.job || json.value);
    if (!read.job) {
        return 0;
    }
    const std::vector<Setting> settings = read.job->InWriteOrder();
    FUZZ_CHECK(!settings.empty() && settings.size() <= 6);
    // A meter as it leaves the factory, then given the job.
    meter::SettingsBlock held;
    held.address = 1;
    held.pt = 1;
    held.ct = 1;
    held.baudCode = static_cast<std::uint8_t>(*meter::BaudCode(9600));
    for (const Setting& s : settings) {
        switch (s.target) {
            case SetTarget::Pt:
                FUZZ_CHECK(s.value >= 1 && s.value <= 64000);
                held.pt = static_cast<std::uint16_t>(s.value);
                break;
            case SetTarget::Ct:
                FUZZ_CHECK(s.value >= 1 && s.value <= 64000);
                held.ct = static_cast<std::uint16_t>(s.value);
                break;
            case SetTarget::Wiring:
                FUZZ_CHECK(s.value <= 5);
                held.wiring = static_cast<std::uint8_t>(s.value);
                break;
            case SetTarget::Address:
                FUZZ_CHECK(s.value >= 1 && s.value <= 255);
                held.address = static_cast<std::uint8_t>(s.value);
                break;
            case SetTarget::Baud:
                FUZZ_CHECK(meter::BaudCode(static_cast<int>(s.value)).has_value());
                held.baudCode =
                    static_cast<std::uint8_t>(*meter::BaudCode(static_cast<int>(s.value)));
                break;
            case SetTarget::Parity:
                FUZZ_CHECK(s.value <= 2);
                held.parityCode =
                    static_cast<std::uint8_t>(*meter::ParityCode(static_cast<int>(s.value)));
                break;
            case SetTarget::Accuracy:
                FUZZ_CHECK(false);  // no job key names it
                break;
        }
    }
    // The job saved from settings that hold the job holds them again.
    std::vector<std::string> leftOut;
    const JobRead again = ParseJob(JobText(held, &leftOut), "saved.json");
    FUZZ_CHECK(again.job.has_value() && leftOut.empty());
    for (const Setting& s : settings) {
        FUZZ_CHECK(Holds(held, s));
    }
    for (const Setting& s : again.job->InWriteOrder()) {
        FUZZ_CHECK(Holds(held, s));
    }
    return 0;
}
