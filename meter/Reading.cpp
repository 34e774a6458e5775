// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/Reading.h"

#include "link/ModbusFrames.h"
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

SettingsBlock SettingsAfterWrite(SettingsBlock held, std::span<const std::uint8_t> frame) {
    if (frame.size() < 6) {
        return held;
    }
    const std::uint16_t reg = Word(frame.data() + 2, 0);
    if (frame[1] == kFnWriteMultiple) {
        // The ratio goes in the first register of its pair.
        if (frame.size() >= 9 && (reg == reg::kPt || reg == reg::kCt)) {
            (reg == reg::kPt ? held.pt : held.ct) = Word(frame.data() + 7, 0);
        }
        return held;
    }
    if (frame[1] != kFnWriteSingle) {
        return held;
    }
    const std::uint8_t low = frame[5];
    switch (reg) {
        case reg::kAddress:
            held.address = low;
            break;
        case reg::kWiring:
            held.wiring = low;
            break;
        case reg::kParity:
            held.parityCode = low;
            break;
        case reg::kBaud:
            held.baudCode = low;
            break;
        case reg::kAccuracy:
            held.accuracy = low;
            break;
        default:
            break;
    }
    return held;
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
