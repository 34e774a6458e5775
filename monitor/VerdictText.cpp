// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/VerdictText.h"

#include "core/ReasonWords.h"
#include "link/CFormat.h"
#include "res/Texts.h"

const char* ExceptionSource(std::uint8_t code) {
    switch (code) {
        case 1:
            return texts::kException1;
        case 2:
            return texts::kException2;
        case 3:
            return texts::kException3;
        case 4:
            return texts::kException4;
        case 5:
            return texts::kException5;
        case 6:
            return texts::kException6;
        case 8:
            return texts::kException8;
        case 10:
            return texts::kException10;
        case 11:
            return texts::kException11;
        default:
            return texts::kExceptionUnknown;
    }
}

std::string FailureShortText(const ReplyVerdict& verdict, TextLookup lookup) {
    switch (verdict.reason) {
        case FailureReason::None:
            return {};
        case FailureReason::PortError:
            return lookup(texts::kReasonPortError);
        case FailureReason::Exception:
            return CFormat(
                lookup(IsGatewayException(verdict.exceptionCode) ? texts::kReasonGatewayException
                                                                 : texts::kReasonException)
                    .c_str(),
                verdict.exceptionCode, lookup(ExceptionSource(verdict.exceptionCode)).c_str());
        case FailureReason::LateReply:
            return CFormat(
                lookup(verdict.throughGateway ? texts::kReasonLateGateway : texts::kReasonLate)
                    .c_str(),
                verdict.waitMs);
        case FailureReason::OtherAddress:
            return CFormat(lookup(texts::kReasonOtherAddress).c_str(), verdict.otherAddress);
        case FailureReason::BadCrc:
            return lookup(texts::kReasonBadCrc);
        case FailureReason::TooShort:
            return lookup(texts::kReasonTooShort);
        case FailureReason::Echo:
            return lookup(texts::kReasonEcho);
        case FailureReason::Garbage:
            return lookup(texts::kReasonGarbage);
        case FailureReason::Broadcast:
            return lookup(texts::kReasonBroadcast);
        case FailureReason::NoReply:
            return lookup(texts::kReasonNoReply);
    }
    return {};
}

namespace {

const char* Advice(const ReplyVerdict& verdict) {
    switch (verdict.reason) {
        case FailureReason::None:
            return "";
        case FailureReason::PortError:
            return texts::kAdvicePortError;
        case FailureReason::Exception:
            switch (verdict.exceptionCode) {
                case 10:
                    return texts::kAdviceGatewayPath;
                case 11:
                    return texts::kAdviceGatewayTarget;
                default:
                    return texts::kAdviceException;
            }
        case FailureReason::LateReply:
            return texts::kAdviceLate;
        case FailureReason::OtherAddress:
            return texts::kAdviceOtherAddress;
        case FailureReason::BadCrc:
            return texts::kAdviceBadCrc;
        case FailureReason::TooShort:
        case FailureReason::Garbage:
            return texts::kAdviceFraming;
        case FailureReason::Echo:
            return texts::kAdviceEcho;
        case FailureReason::Broadcast:
            return texts::kAdviceBroadcast;
        case FailureReason::NoReply:
            return texts::kAdviceNoReply;
    }
    return "";
}

}  // namespace

std::string FailureText(const ReplyVerdict& verdict, TextLookup lookup) {
    if (verdict.reason == FailureReason::None) {
        return {};
    }
    return CFormat(lookup(texts::kReasonWithAdvice).c_str(),
                   FailureShortText(verdict, lookup).c_str(), lookup(Advice(verdict)).c_str());
}

std::string ExchangeVerdictText(const ExchangeRecord& record, TextLookup lookup) {
    if (!record.searched) {
        return lookup(record.verdict.reason == FailureReason::PortError
                          ? texts::kReasonPortError
                          : texts::kVerdictNotExamined);
    }
    if (record.found >= 0) {
        return CFormat(lookup(texts::kVerdictFound).c_str(), static_cast<int>(record.found));
    }
    return FailureShortText(record.verdict, lookup);
}
