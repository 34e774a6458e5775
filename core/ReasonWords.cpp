// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ReasonWords.h"

namespace {

struct ExceptionName {
    std::uint8_t code;
    const char* words;
};

// The names of the Modbus application protocol's current edition (server, not slave).
constexpr ExceptionName kExceptionNames[] = {
    {1, "illegal function"},
    {2, "illegal data address"},
    {3, "illegal data value"},
    {4, "server device failure"},
    {5, "acknowledge"},
    {6, "server device busy"},
    {8, "memory parity error"},
    {10, "gateway path unavailable"},
    {11, "gateway target device failed to respond"},
};

}  // namespace

const char* ExceptionWords(std::uint8_t code) {
    for (const ExceptionName& name : kExceptionNames) {
        if (name.code == code) {
            return name.words;
        }
    }
    return "unknown exception";
}

bool IsGatewayException(std::uint8_t code) {
    return code == 10 || code == 11;
}

std::string GatewayExceptionAdvice(std::uint8_t code) {
    switch (code) {
        case 10:
            return "the gateway has no serial line for that unit id: check its serial port "
                   "settings and its unit id routing";
        case 11:
            return "the gateway got no reply from the meter: check the wiring, the address, and "
                   "that the gateway's serial side runs at the meter's baud rate and parity";
        default:
            return {};
    }
}

std::string ReasonWords(const ReplyVerdict& verdict) {
    switch (verdict.reason) {
        case FailureReason::None:
            return "reply found";
        case FailureReason::PortError:
            return "port error";
        case FailureReason::Exception:
            return "exception " + std::to_string(verdict.exceptionCode) + " (" +
                   ExceptionWords(verdict.exceptionCode) + ")";
        case FailureReason::LateReply:
            return "a late reply, after the " + std::to_string(verdict.waitMs) + " ms wait" +
                   (verdict.throughGateway ? " (the gateway adds a delay of its own)" : "");
        case FailureReason::OtherAddress:
            return "a reply from address " + std::to_string(verdict.otherAddress);
        case FailureReason::BadCrc:
            return "a reply with a bad CRC";
        case FailureReason::TooShort:
            return "a reply cut short";
        case FailureReason::Echo:
            return "only our own request came back (the adapter echoes)";
        case FailureReason::Garbage:
            return "bytes but no valid frame";
        case FailureReason::Broadcast:
            return "no reply to the broadcast address 0";
        case FailureReason::NoReply:
            break;
    }
    return "no reply";
}

std::string ExchangeVerdictWords(const ExchangeRecord& record) {
    if (!record.searched && record.verdict.reason != FailureReason::PortError) {
        return "not examined";
    }
    if (record.searched && record.found >= 0) {
        return "reply found at offset " + std::to_string(record.found);
    }
    return ReasonWords(record.verdict);
}
