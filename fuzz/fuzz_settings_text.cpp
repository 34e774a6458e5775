// SPDX-License-Identifier: GPL-3.0-or-later
// The line-settings text: what parses formats back to itself, and what the program writes
// parses to what it means.
// Input: baud (32 bits), parity index, then a text to parse.

#include "fuzz/FuzzSeeds.h"
#include "link/CFormat.h"
#include "link/SettingsText.h"

namespace {

std::vector<FuzzBytes> Seeds() {
    std::vector<FuzzBytes> seeds;
    for (const char* text : {"9600,N,8,2", "19200,E,8,1", "1200,o,7,1", "115200,N,8,1", ",,,"}) {
        seeds.push_back(FuzzWriter().Word(0).Word(9600).Byte(2).Raw(std::string(text)).Bytes());
    }
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIfAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzReader in(data, size);
    const std::uint16_t high = in.Word();
    const int baud = static_cast<int>((static_cast<std::uint32_t>(high) << 16) | in.Word());
    const int parity = static_cast<std::int8_t>(in.Byte());
    const std::string written = SettingsText(baud, parity);
    const std::optional<LineSettings> read = ParseSettingsText(written);
    if (baud > 0 && baud <= 9999999) {
        FUZZ_CHECK(read.has_value());
        FUZZ_CHECK(read->baud == baud && read->dataBits == 8);
        FUZZ_CHECK(read->parity == (parity == 1 ? 'O' : parity == 2 ? 'E' : 'N'));
        FUZZ_CHECK(read->stopBits == (read->parity == 'N' ? 2 : 1));
    } else {
        FUZZ_CHECK(!read.has_value());
    }

    const FuzzBytes rest = in.Rest();
    const std::string text(rest.begin(), rest.end());
    if (const std::optional<LineSettings> parsed = ParseSettingsText(text)) {
        FUZZ_CHECK(parsed->baud > 0);
        const std::string again = CFormat("%d,%c,%d,%d", parsed->baud, parsed->parity,
                                          parsed->dataBits, parsed->stopBits);
        FUZZ_CHECK(ParseSettingsText(again) == parsed);
    }
    return 0;
}
