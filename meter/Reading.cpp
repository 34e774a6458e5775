// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/Reading.h"

#include "meter/MeterMap.h"

namespace meter {

namespace {

// Register `index` of the block, high byte first.
std::uint16_t Word(const std::uint8_t* data, int index) {
    return static_cast<std::uint16_t>(data[2 * index] << 8 | data[2 * index + 1]);
}

// The low byte of register `index`: the only byte of the small fields that counts.
std::uint8_t LowByte(const std::uint8_t* data, int index) {
    return data[2 * index + 1];
}

}  // namespace

SettingsBlock ParseSettingsBlock(const std::uint8_t* data) {
    SettingsBlock s;
    s.address = LowByte(data, kSysAddress);
    s.wiring = LowByte(data, kSysWiring);
    s.pt = Word(data, kSysPt);
    s.ct = Word(data, kSysCt);
    s.accuracy = LowByte(data, kSysAccuracy);
    s.exponent = LowByte(data, kSysDecimalExponent);
    s.shown = LowByte(data, kSysShownOnly);
    s.baudCode = LowByte(data, kSysBaud);
    s.parityCode = LowByte(data, kSysParity);
    return s;
}

const Measurement* Reading::Find(std::string_view key) const {
    for (const Measurement& m : quantities) {
        if (key == m.key) {
            return &m;
        }
    }
    return nullptr;
}

Reading BuildReading(const SettingsBlock& settings, const std::uint8_t* measureData,
                     int powerScale) {
    Reading reading;
    reading.settings = settings;
    reading.powerScale = powerScale;
    reading.quantities = DecodeMeasurementBlock(measureData, settings.pt, settings.ct, powerScale);
    return reading;
}

}  // namespace meter
