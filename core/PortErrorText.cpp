// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PortErrorText.h"

#include <sys/stat.h>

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
            return error.access ? PortWords::PermissionOf : PortWords::Permission;
        case PortErrorKind::Busy:
            return error.holders.empty() ? PortWords::Busy : PortWords::BusyBy;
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

// A few are named; a port rarely has more than a shell and the program it started.
constexpr std::size_t kHoldersNamed = 3;

std::string Holders(const std::vector<PortHolder>& holders, PortWordsLookup words) {
    std::string text;
    for (std::size_t i = 0; i < holders.size() && i < kHoldersNamed; ++i) {
        if (i > 0) {
            text += words(PortWords::HolderSeparator, 0);
        }
        text += CFormat(words(PortWords::Holder, 0).c_str(),
                        OneLinePath(holders[i].command).c_str(), holders[i].pid);
    }
    if (holders.size() > kHoldersNamed) {
        text += words(PortWords::HolderSeparator, 0) + "…";
    }
    return text;
}

std::string Advice(const PortError& error, PortWordsLookup words) {
    if (error.kind != PortErrorKind::Permission || !error.access) {
        return {};
    }
    PortWords advice = PortWords::AdministratorAdvice;
    switch (error.access->advice) {
        case PermissionAdvice::JoinGroup:
            advice = PortWords::JoinGroupAdvice;
            break;
        case PermissionAdvice::LogInAgain:
            advice = PortWords::LogInAgainAdvice;
            break;
        case PermissionAdvice::AskAdministrator:
            break;
    }
    const std::string group = OneLinePath(error.access->group);
    return CFormat(words(advice, 0).c_str(), group.c_str(), group.c_str());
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
        case PortErrorKind::Busy:
            return Holders(error.holders, words);
        case PortErrorKind::Permission:
            if (error.access) {
                return ModeText(error.access->mode) + " " + error.access->owner + ":" +
                       error.access->group;
            }
            break;
        case PortErrorKind::NoDevice:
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
                   Detail(error, words).c_str(), Advice(error, words).c_str());
}

namespace {

// The file type's letter as ls writes it.
char TypeLetter(unsigned mode) {
    switch (mode & S_IFMT) {
        case S_IFCHR:
            return 'c';
        case S_IFBLK:
            return 'b';
        case S_IFDIR:
            return 'd';
        case S_IFREG:
            return '-';
        case S_IFLNK:
            return 'l';
        case S_IFIFO:
            return 'p';
        case S_IFSOCK:
            return 's';
        default:
            return '?';
    }
}

}  // namespace

std::string ModeText(unsigned mode) {
    std::string text(1, TypeLetter(mode));
    // Each class: read, write, and execute with its special bit folded in as ls does.
    const struct {
        unsigned shift;
        unsigned special;
        char set;
        char unset;
    } classes[] = {{6, S_ISUID, 's', 'S'}, {3, S_ISGID, 's', 'S'}, {0, S_ISVTX, 't', 'T'}};
    for (const auto& c : classes) {
        const unsigned bits = (mode >> c.shift) & 7U;
        text += (bits & 4U) != 0 ? 'r' : '-';
        text += (bits & 2U) != 0 ? 'w' : '-';
        if ((mode & c.special) != 0) {
            text += (bits & 1U) != 0 ? c.set : c.unset;
        } else {
            text += (bits & 1U) != 0 ? 'x' : '-';
        }
    }
    return text;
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
