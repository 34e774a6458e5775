// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/Units.h"

#include <iterator>

namespace meter {

namespace {

constexpr UnitSpelling kSpellings[] = {
    {Unit::None, "", {"", "", ""}, {"", "", ""}},
    {Unit::Volt, "V", {"V", "KV", "MV"}, {"V", "kV", "MV"}},
    {Unit::Ampere, "A", {"A", "KA", "MA"}, {"A", "kA", "MA"}},
    {Unit::Watt, "W", {"W", "KW", "MW"}, {"W", "kW", "MW"}},
    {Unit::Var, "Var", {"Var", "KVar", "MVar"}, {"var", "kvar", "Mvar"}},
    {Unit::VoltAmpere, "VA", {"VA", "KVA", "MVA"}, {"VA", "kVA", "MVA"}},
    {Unit::Hertz, "Hz", {"Hz", "KHz", "MHz"}, {"Hz", "kHz", "MHz"}},
    {Unit::WattHour, "Wh", {"Wh", "KWh", "MWh"}, {"Wh", "kWh", "MWh"}},
    {Unit::VarHour, "Varh", {"Varh", "KVarh", "MVarh"}, {"varh", "kvarh", "Mvarh"}},
};

constexpr bool InOrder() {
    for (std::size_t i = 0; i < std::size(kSpellings); ++i) {
        if (static_cast<std::size_t>(kSpellings[i].unit) != i) {
            return false;
        }
    }
    return true;
}
static_assert(std::size(kSpellings) == kUnitCount && InOrder(), "a unit without its spelling");

}  // namespace

const UnitSpelling& SpellingOf(Unit unit) {
    return kSpellings[static_cast<std::size_t>(unit)];
}

std::optional<Unit> UnitOfKey(std::string_view key) {
    for (const UnitSpelling& spelling : kSpellings) {
        if (key == spelling.key) {
            return spelling.unit;
        }
    }
    return std::nullopt;
}

const char* BoxUnit(Unit unit, Prefix prefix) {
    return SpellingOf(unit).box[static_cast<std::size_t>(prefix)];
}

const char* SiUnit(Unit unit, Prefix prefix) {
    return SpellingOf(unit).si[static_cast<std::size_t>(prefix)];
}

std::string SiSpelt(std::string_view boxText, Unit unit) {
    const UnitSpelling& spelling = SpellingOf(unit);
    for (std::size_t prefix = 0; prefix < 3; ++prefix) {
        const std::string suffix = std::string(" ") + spelling.box[prefix];
        if (spelling.box[prefix][0] != '\0' && boxText.size() > suffix.size() &&
            boxText.substr(boxText.size() - suffix.size()) == suffix) {
            return std::string(boxText.substr(0, boxText.size() - suffix.size() + 1)) +
                   spelling.si[prefix];
        }
    }
    return std::string(boxText);
}

}  // namespace meter
