// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/MeterTexts.h"

#include "link/CFormat.h"
#include "res/Texts.h"

std::string PortSummaryText(const std::string& port, int baud, int parity, bool compact,
                            TextLookup lookup) {
    const std::string format =
        lookup(compact ? texts::kSummaryPortBaudCompact : texts::kSummaryPortBaud);
    std::string out = CFormat(format.c_str(), port.c_str(), baud);
    switch (parity) {
        case 0:
            out += lookup(texts::kParityNone);
            break;
        case 1:
            out += lookup(texts::kParityOdd);
            break;
        case 2:
            out += lookup(texts::kParityEven);
            break;
        default:
            break;
    }
    return out;
}

const char* AccuracyCaption(std::uint8_t accuracy) {
    return accuracy == 0 ? texts::kAccuracy05 : texts::kAccuracy02;
}

const char* AlarmText(const AlarmField& field) {
    const bool voltage = field.quantity == AlarmQuantity::Voltage;
    switch (field.level) {
        case AlarmLevel::Under:
            return voltage ? texts::kUnderVoltage : texts::kUnderCurrent;
        case AlarmLevel::Over:
            return voltage ? texts::kOverVoltage : texts::kOverCurrent;
        case AlarmLevel::Normal:
            break;
    }
    return texts::kNormal;
}
