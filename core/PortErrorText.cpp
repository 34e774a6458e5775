// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PortErrorText.h"

#include <cerrno>

#include "link/CFormat.h"

namespace {

// A port named by a bare number (what the user typed) rather than by a device path.
bool IsPortNumber(const std::string& port) {
    std::size_t i = (!port.empty() && (port[0] == '-' || port[0] == '+')) ? 1 : 0;
    if (i >= port.size()) {
        return false;
    }
    for (; i < port.size(); ++i) {
        if (port[i] < '0' || port[i] > '9') {
            return false;
        }
    }
    return true;
}

PortWords Message(const PortError& error) {
    switch (error.kind) {
        case PortErrorKind::NoDevice:
            return IsPortNumber(error.device) ? PortWords::NoNumber : PortWords::NoDevice;
        case PortErrorKind::Permission:
            return PortWords::Permission;
        case PortErrorKind::Busy:
            return PortWords::Busy;
        case PortErrorKind::Unsupported:
            return PortWords::Unsupported;
        case PortErrorKind::Gone:
            return PortWords::Gone;
        case PortErrorKind::NotOpen:
            return PortWords::NotOpen;
        case PortErrorKind::NotSerial:
            return PortWords::NotSerial;
        case PortErrorKind::SendTimeout:
            return PortWords::SendTimeout;
        case PortErrorKind::BadAddress:
            return PortWords::BadAddress;
        case PortErrorKind::HostUnknown:
            return PortWords::HostUnknown;
        case PortErrorKind::Refused:
            return PortWords::Refused;
        case PortErrorKind::Unreachable:
            return PortWords::Unreachable;
        case PortErrorKind::Dropped:
            return PortWords::Dropped;
        case PortErrorKind::Other:
            break;
    }
    return PortWords::Failed;
}

// The cause of a failure the error number tells.
std::string Cause(int sysErrno, PortWordsLookup words) {
    switch (sysErrno) {
        case 0:
            return words(PortWords::UnknownCause, 0);
        case EIO:
            return words(PortWords::IoCause, EIO);
        case ENAMETOOLONG:
            return words(PortWords::NameTooLongCause, ENAMETOOLONG);
        default:
            return words(PortWords::SystemCause, sysErrno);
    }
}

std::string Detail(const PortError& error, PortWordsLookup words) {
    switch (error.kind) {
        case PortErrorKind::Unsupported:
            return error.detail;
        case PortErrorKind::NotSerial:
            return words(PortWords::NotSerialCause, error.sysErrno);
        case PortErrorKind::SendTimeout:
            return words(PortWords::SendTimeoutCause, error.sysErrno);
        case PortErrorKind::Other:
            return Cause(error.sysErrno, words);
        case PortErrorKind::NoDevice:
        case PortErrorKind::Permission:
        case PortErrorKind::Busy:
        case PortErrorKind::Gone:
        case PortErrorKind::NotOpen:
        case PortErrorKind::BadAddress:
        case PortErrorKind::HostUnknown:
        case PortErrorKind::Refused:
        case PortErrorKind::Unreachable:
        case PortErrorKind::Dropped:
            break;
    }
    return {};
}

}  // namespace

std::string PortErrorText(const PortError& error, PortWordsLookup words) {
    return CFormat(words(Message(error), error.sysErrno).c_str(), OneLinePath(error.device).c_str(),
                   Detail(error, words).c_str());
}

std::string OneLinePath(const std::string& path) {
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    out += CFormat("\\x%02X", byte);
                } else {
                    out += c;
                }
                break;
        }
    }
    return out;
}
