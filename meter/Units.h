// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The units of the measured quantities, spelt three ways: as the window's boxes spell them
// (the original program's "KV", "KW", "Var", kept), as SI spells them ("kV", "kW", "var",
// for reports and MQTT), and the key that names a quantity's unit in the CSV and JSON columns
// ("voltage_a_V") and in JSON's "unit".

namespace meter {

enum class Unit {
    None,  // a power factor
    Volt,
    Ampere,
    Watt,
    Var,
    VoltAmpere,
    Hertz,
    WattHour,
    VarHour,  // the last
};
inline constexpr std::size_t kUnitCount = static_cast<std::size_t>(Unit::VarHour) + 1;

// The steps of a spelling: the base unit, a thousand of it, a million of it.
enum class Prefix { None, Kilo, Mega };

struct UnitSpelling {
    Unit unit;
    const char* key;
    const char* box[3];  // by Prefix
    const char* si[3];
};

const UnitSpelling& SpellingOf(Unit unit);
// The unit a key names; nullopt for a key no unit has.
std::optional<Unit> UnitOfKey(std::string_view key);

// The spellings of a unit at a prefix.
const char* BoxUnit(Unit unit, Prefix prefix = Prefix::None);
const char* SiUnit(Unit unit, Prefix prefix = Prefix::None);

// A window's text with its unit as SI spells it ("2.7368 KW" -> "2.7368 kW"); a text that
// does not end in one of the unit's box spellings comes back as it was.
std::string SiSpelt(std::string_view boxText, Unit unit);

}  // namespace meter
