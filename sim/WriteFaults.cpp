// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/WriteFaults.h"

#include <charconv>
#include <optional>

namespace {

struct Kind {
    std::string_view prefix;
    std::vector<std::uint16_t> WriteFaults::*registers;
};
constexpr Kind kKinds[] = {
    {"refuse:", &WriteFaults::refused},
    {"forget:", &WriteFaults::forgotten},
};

std::optional<std::uint16_t> RegisterOf(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace

FaultName AddWriteFault(std::string_view name, WriteFaults* faults) {
    for (const Kind& kind : kKinds) {
        if (name.substr(0, kind.prefix.size()) != kind.prefix) {
            continue;
        }
        const std::optional<std::uint16_t> reg = RegisterOf(name.substr(kind.prefix.size()));
        if (!reg) {
            return FaultName::Bad;
        }
        (faults->*kind.registers).push_back(*reg);
        return FaultName::Added;
    }
    return FaultName::NotThis;
}
