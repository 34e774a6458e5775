// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl's command line: whatever the words, a clear outcome, and every option taken is
// in its range.
// Input: the arguments after the program name, separated by NUL bytes.

#include <algorithm>
#include <string>

#include "cli/options/CliOptions.h"
#include "fuzz/FuzzSeeds.h"
#include "meter/MeterMap.h"

using namespace cli;

namespace {

bool IsRate(int baud) {
    return std::find(std::begin(meter::kBaudRates), std::end(meter::kBaudRates), baud) !=
           std::end(meter::kBaudRates);
}

std::vector<FuzzBytes> Seeds() {
    const std::vector<std::vector<std::string>> lines = {
        {"read", "--port", "/dev/ttyUSB0", "--format", "json"},
        {"watch", "--interval", "1000", "--count", "2", "--format", "jsonl", "--output", "f"},
        {"scan", "--from", "1", "--to", "20", "--bauds", "all", "--parities", "none,even"},
        {"set", "pt", "100"},
        {"set", "wiring", "3p4w-balanced"},
        {"set", "baud", "19200", "--address=5"},
        {"accuracy", "0.2"},
        {"clear-energy", "--yes"},
        {"regs", "0x0300", "19", "--timeout", "40", "--retries", "0"},
        {"diagnose", "--baud", "4800", "--parity", "odd"},
        {"ports"},
        {"scan", "--first", "--bauds", "all", "--parities", "all"},
        {"journal", "--since", "2025-03-07T14:05:09+01:00", "--format", "csv"},
        {"apply", "job.json", "--address", "4"},
        {"apply", "--save", "job.json"},
        {"--help"},
        {"--version"},
    };
    return CommandLineSeeds(lines);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIfAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.emplace_back();
        } else {
            args.back() += static_cast<char>(data[i]);
        }
    }
    const ParseOutcome outcome = ParseCommandLine(args);
    if (outcome.kind == ParseOutcome::Kind::Error) {
        FUZZ_CHECK(!outcome.error.empty());
        return 0;
    }
    if (outcome.kind != ParseOutcome::Kind::Run) {
        return 0;
    }
    const CliOptions& o = outcome.options;
    FUZZ_CHECK(IsRate(o.baud));
    FUZZ_CHECK(o.parity >= 0 && o.parity <= 2);
    FUZZ_CHECK(o.address >= 1);
    FUZZ_CHECK(o.Timeout() >= 1 && o.Timeout() <= 600000);
    FUZZ_CHECK(o.Retries() >= 0 && o.Retries() <= 100);
    for (const int baud : o.ScanBauds()) {
        FUZZ_CHECK(IsRate(baud));
    }
    for (const int parity : o.ScanParities()) {
        FUZZ_CHECK(parity >= 0 && parity <= 2);
    }
    if (o.command == Command::Scan) {
        FUZZ_CHECK(o.from >= 1 && o.from <= o.to && o.to <= 255);
    }
    if (o.command == Command::Regs) {
        FUZZ_CHECK(o.registers >= 1 && o.registers <= 125);
        FUZZ_CHECK(o.start + o.registers <= 65536);
    }
    if (o.command == Command::Set) {
        switch (o.target) {
            case SetTarget::Pt:
            case SetTarget::Ct:
                FUZZ_CHECK(o.value >= 1 && o.value <= 64000);
                break;
            case SetTarget::Wiring:
                FUZZ_CHECK(o.value <= 5);
                break;
            case SetTarget::Address:
                FUZZ_CHECK(o.value <= 255);
                break;
            case SetTarget::Baud:
                FUZZ_CHECK(IsRate(static_cast<int>(o.value)));
                break;
            case SetTarget::Parity:
                FUZZ_CHECK(o.value <= 2);
                break;
            case SetTarget::Accuracy:
                FUZZ_CHECK(false);  // set has no word for it: the accuracy command writes it
                break;
        }
    }
    if (o.command == Command::Apply) {
        FUZZ_CHECK(!o.job.empty());
    }
    if (o.command == Command::Accuracy) {
        FUZZ_CHECK(o.accuracy <= 1);
    }
    return 0;
}
