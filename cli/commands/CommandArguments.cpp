// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/CommandArguments.h"

#include "cli/options/OptionValues.h"
#include "meter/MeterMap.h"

namespace cli {

std::string TakeSetArguments(const std::vector<std::string>& args, CliOptions& o) {
    const std::string& what = args[0];
    const std::string& value = args[1];
    if (what == "pt" || what == "ct") {
        const std::optional<long long> ratio = Number(value, meter::kRatioMin, meter::kRatioMax);
        if (!ratio) {
            return what + " takes a ratio of 1..64000 (or 0x0001..0xFA00), not '" + value + "'";
        }
        o.target = what == "pt" ? SetTarget::Pt : SetTarget::Ct;
        o.value = static_cast<unsigned>(*ratio);
    } else if (what == "wiring") {
        std::optional<long long> code = Decimal(value, 0, 5);
        if (!code) {
            if (const auto named = meter::WiringCodeOfName(value)) {
                code = *named;
            }
        }
        if (!code) {
            std::string names;
            for (const meter::WiringMode& mode : meter::WiringModes()) {
                names += (names.empty() ? "" : ", ") + std::string(mode.name);
            }
            return "wiring takes 0..5 or one of " + names + ", not '" + value + "'";
        }
        o.target = SetTarget::Wiring;
        o.value = static_cast<unsigned>(*code);
    } else if (what == "address") {
        const std::optional<long long> address = Decimal(value, 0, 255);
        if (!address) {
            return "address takes 0..255, not '" + value + "'";
        }
        o.target = SetTarget::Address;
        o.value = static_cast<unsigned>(*address);
    } else if (what == "baud") {
        const std::optional<int> baud = MeterBaud(value);
        if (!baud) {
            return "baud takes 1200, 2400, 4800, 9600 or 19200, not '" + value + "'";
        }
        o.target = SetTarget::Baud;
        o.value = static_cast<unsigned>(*baud);
    } else if (what == "parity") {
        const std::optional<int> parity = ParityOfName(value);
        if (!parity) {
            return "parity takes none, odd or even, not '" + value + "'";
        }
        o.target = SetTarget::Parity;
        o.value = static_cast<unsigned>(*parity);
    } else {
        return "set takes pt, ct, wiring, address, baud or parity, not '" + what + "'";
    }
    return {};
}

std::string TakeAccuracyArgument(const std::vector<std::string>& args, CliOptions& o) {
    if (args[0] == "0.5") {
        o.accuracy = 0;
    } else if (args[0] == "0.2") {
        o.accuracy = 1;
    } else {
        return "accuracy takes 0.5 or 0.2, not '" + args[0] + "'";
    }
    return {};
}

std::string TakeApplyArgument(const std::vector<std::string>& args, CliOptions& o) {
    if (args[0].empty()) {
        return "apply takes the name of a job file, not ''";
    }
    o.job = args[0];
    return {};
}

std::string TakeRegsArguments(const std::vector<std::string>& args, CliOptions& o) {
    const std::optional<long long> start = Number(args[0], 0, 0xFFFF);
    if (!start) {
        return "regs takes a start register of 0..65535 (or 0x0000..0xFFFF), not '" + args[0] + "'";
    }
    const std::optional<long long> count = Decimal(args[1], 1, meter::kMaxReadRegisters);
    if (!count) {
        return "regs takes a count of 1..125 registers, not '" + args[1] + "'";
    }
    if (*start + *count > 0x10000) {
        return "regs: the registers must end at 65535 or before";
    }
    o.start = static_cast<std::uint16_t>(*start);
    o.registers = static_cast<std::uint16_t>(*count);
    return {};
}

}  // namespace cli
