// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ReasonKey.h"

const char* ReasonKey(FailureReason reason) {
    switch (reason) {
        case FailureReason::None:
            return "";
        case FailureReason::PortError:
            return "port_error";
        case FailureReason::Exception:
            return "exception";
        case FailureReason::OtherAddress:
            return "other_address";
        case FailureReason::BadCrc:
            return "bad_crc";
        case FailureReason::TooShort:
            return "too_short";
        case FailureReason::Echo:
            return "echo";
        case FailureReason::Garbage:
            return "garbage";
        case FailureReason::LateReply:
            return "late_reply";
        case FailureReason::Broadcast:
            return "broadcast";
        case FailureReason::NoReply:
            break;
    }
    return "no_reply";
}

std::optional<FailureReason> ReasonOfKey(std::string_view key) {
    for (const FailureReason reason :
         {FailureReason::NoReply, FailureReason::PortError, FailureReason::Exception,
          FailureReason::OtherAddress, FailureReason::BadCrc, FailureReason::TooShort,
          FailureReason::Echo, FailureReason::Garbage, FailureReason::LateReply,
          FailureReason::Broadcast}) {
        if (key == ReasonKey(reason)) {
            return reason;
        }
    }
    return std::nullopt;
}
