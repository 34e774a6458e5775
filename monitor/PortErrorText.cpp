// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/PortErrorText.h"

#include "link/CFormat.h"
#include "res/Texts.h"
#include "ui/Language.h"

namespace {

const char* Source(PortWords word) {
    switch (word) {
        case PortWords::NoDevice:
            return texts::kPortNoDevice;
        case PortWords::NoNumber:
            return texts::kPortNoNumber;
        case PortWords::Permission:
            return texts::kPortPermission;
        case PortWords::Busy:
            return texts::kPortBusy;
        case PortWords::BusyBy:
            return texts::kPortBusyBy;
        case PortWords::PermissionOf:
            return texts::kPortPermissionOf;
        case PortWords::Holder:
            return texts::kPortHolder;
        case PortWords::HolderSeparator:
            return texts::kPortHolderSeparator;
        case PortWords::JoinGroupAdvice:
            return texts::kPortAdviceJoinGroup;
        case PortWords::LogInAgainAdvice:
            return texts::kPortAdviceLogInAgain;
        case PortWords::AdministratorAdvice:
            return texts::kPortAdviceAdministrator;
        case PortWords::Unsupported:
            return texts::kPortUnsupported;
        case PortWords::Gone:
            return texts::kPortGone;
        case PortWords::NotOpen:
            return texts::kPortNotOpen;
        case PortWords::BadAddress:
            return texts::kPortBadAddress;
        case PortWords::HostUnknown:
            return texts::kPortHostUnknown;
        case PortWords::Refused:
            return texts::kPortRefused;
        case PortWords::Unreachable:
            return texts::kPortUnreachable;
        case PortWords::Dropped:
            return texts::kPortDropped;
        // These name their cause in the common message.
        case PortWords::NotSerial:
        case PortWords::SendTimeout:
        case PortWords::Failed:
            return texts::kPortOther;
        case PortWords::NotSerialCause:
            return texts::kPortNotSerial;
        case PortWords::SendTimeoutCause:
            return texts::kPortSendTimeout;
        case PortWords::UnknownCause:
            return texts::kPortUnknownCause;
        case PortWords::IoCause:
            return texts::kPortCauseIo;
        case PortWords::NameTooLongCause:
            return texts::kPortCauseNameTooLong;
        case PortWords::SystemCause:
            return texts::kPortSystemCause;
    }
    return texts::kPortOther;
}

}  // namespace

std::string TrPortWords(PortWords word, int sysErrno) {
    const std::string text = TrText(Source(word));
    // The system's own wording is English, so the window shows only its number.
    return word == PortWords::SystemCause ? CFormat(text.c_str(), sysErrno) : text;
}
