// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/MeterTexts.h"

#include <iterator>

#include "link/CFormat.h"
#include "link/NetworkPort.h"
#include "res/Texts.h"
#include "words/ReasonWords.h"

std::string PortSummaryText(const std::string& port, int baud, int parity, bool compact,
                            TextLookup lookup) {
    // A gateway's line is named by its address; the baud rate and parity are its serial side.
    const std::string gateway = GatewayLabel(port);
    const char* source =
        gateway.empty()
            ? (compact ? texts::kSummaryPortBaudCompact : texts::kSummaryPortBaud)
            : (compact ? texts::kSummaryGatewayBaudCompact : texts::kSummaryGatewayBaud);
    const std::string format = lookup(source);
    std::string out =
        CFormat(format.c_str(), gateway.empty() ? port.c_str() : gateway.c_str(), baud);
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

const char* ParityWord(int parity) {
    switch (parity) {
        case 1:
            return texts::kParityWordOdd;
        case 2:
            return texts::kParityWordEven;
        default:
            return texts::kParityWordNone;
    }
}

std::string MeterSettingsText(const meter::SettingsBlock& settings, TextLookup lookup) {
    const std::string wiring =
        settings.wiring < std::size(texts::kWiringModeNames)
            ? lookup(texts::kWiringModeNames[settings.wiring])
            : CFormat(lookup(texts::kStripWiringCode).c_str(), static_cast<int>(settings.wiring));
    return CFormat(lookup(texts::kStripMeterSettings).c_str(), static_cast<unsigned>(settings.pt),
                   static_cast<unsigned>(settings.ct), wiring.c_str());
}

std::string CommandFailureText(const ReplyVerdict& verdict, TextLookup lookup) {
    return ReasonText(verdict, lookup);
}
