/*
 * Picks meter parameters out of a raw reply by fixed byte offsets, and turns a decimal exponent
 * and an accuracy flag into what the display needs. No length is passed in and data[35] is the
 * last byte read, so callers must supply at least 36 bytes.
 */
#include "monitor/SystemParams.h"

#include <iterator>

#include "link/CFormat.h"
#include "res/Texts.h"

namespace {

constexpr int kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

std::uint16_t HighByteFirst(const std::uint8_t* data, int at) {
    return static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]);
}

}  // namespace

SystemParams ParseSystemParams(const std::uint8_t* data) {
    SystemParams p;
    p.slaveAddr = data[1];
    p.wiring = data[3];
    p.shown = data[11];
    p.exponent = data[13];
    p.pt = HighByteFirst(data, 14);
    p.ct = HighByteFirst(data, 18);
    // Register 0x0311 carries the flag; only its low byte counts.
    p.accuracy = static_cast<std::uint8_t>(HighByteFirst(data, 34) & 0xFF);
    return p;
}

std::optional<int> DecimalScaleFor(std::uint8_t exponent) {
    // Exponent 3 gives 1000 and 6 is the largest accepted; 7 gives no scale rather than an index
    // past the table.
    if (exponent >= std::size(kPowersOfTen)) {
        return std::nullopt;
    }
    return kPowersOfTen[exponent];
}

std::string SystemParamSummary(std::uint8_t shown, std::uint8_t accuracy, int decimalScale) {
    return CFormat("%d,%d,%d", shown, accuracy, decimalScale);
}

const char* AccuracyCaption(std::uint8_t accuracy) {
    return accuracy == 0 ? texts::kAccuracy05 : texts::kAccuracy02;
}
