// SPDX-License-Identifier: GPL-3.0-or-later
#include "words/PortWords.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <iterator>

#include "link/CFormat.h"
#include "res/Texts.h"
#include "words/Table.h"

namespace {

// The words a message is made of. A message is a format of the port (%s), its detail (%s)
// and its advice (%s), and may leave the detail and the advice out.
enum class PortWords {
    NoDevice,      // the device does not exist
    NoNumber,      // a bare number that names no port
    Permission,    // the user may not open it
    Busy,          // another program holds it
    BusyBy,        // these processes hold it (the detail names them)
    PermissionOf,  // the user may not open it; its mode and ownership, and the advice
    Unsupported,   // it refuses the line settings
    Gone,          // it went away while open
    NotOpen,       // it is not open
    NotSerial,     // it is not a serial device
    SendTimeout,   // the request did not leave in time
    Failed,        // anything else
    // A gateway on the network.
    BadAddress,   // the name is not SCHEME://HOST:PORT
    HostUnknown,  // the host name does not resolve
    Refused,      // nothing listens on that port
    Unreachable,  // no answer within the connect timeout, or no route
    Dropped,      // the gateway closed or reset the connection
    // The causes, as the detail of their message.
    NotSerialCause,
    SendTimeoutCause,
    UnknownCause,      // no error number
    IoCause,           // EIO
    NameTooLongCause,  // ENAMETOOLONG
    SystemCause,       // any other error number
    // A process holding the port: its command (%s) and pid (%d); and what joins two of them.
    Holder,
    HolderSeparator,
    // The advice of PermissionOf, a format of the device's group (%s, given twice).
    JoinGroupAdvice,
    LogInAgainAdvice,
    AdministratorAdvice,  // the last
};

struct PortRow {
    PortWords word;
    const char* text;      // the window's, Chinese
    const char* meterctl;  // meterctl's; null: the system's words for the error number
};

// The window names its cause in one common message.
constexpr const char* kPortOther = QT_TRANSLATE_NOOP(
    "Texts", "串行口 %s 出错：%s。\n请检查转换器和接线后，用“设置 → 仅更改本机串口”重试。");

constexpr const char* kNoSuchDevice =
    "cannot open %s: no such device; is the adapter plugged in? meterctl ports lists the serial "
    "ports";

constexpr PortRow kPortWords[] = {
    {PortWords::NoDevice,
     QT_TRANSLATE_NOOP("Texts",
                       "无法打开串行口 %s：设备不存在。\n请检查 USB-RS485 转换器是否已插好，"
                       "或在“设置 → 仅更改本机串口”中选择其他串行口。"),
     kNoSuchDevice},
    {PortWords::NoNumber,
     QT_TRANSLATE_NOOP("Texts",
                       "无法打开串行口 %s：没有这个编号的串行口。\n"
                       "请在“设置 → 仅更改本机串口”中输入 1 以上的编号或设备路径。"),
     kNoSuchDevice},
    {PortWords::Permission,
     QT_TRANSLATE_NOOP("Texts",
                       "无法打开串行口 %s：没有访问权限。\n请把当前用户加入 dialout 组"
                       "（sudo usermod -aG dialout $USER），重新登录后再试。"),
     "cannot open %s: permission denied; add yourself to the dialout group (sudo usermod -aG "
     "dialout $USER) and log in again"},
    {PortWords::Busy,
     QT_TRANSLATE_NOOP("Texts",
                       "无法打开串行口 %s：该串行口正被其他程序占用。\n请关闭占用它的程序后再试。"),
     "cannot open %s: the port is busy, another program holds it; close that program first"},
    {PortWords::BusyBy,
     QT_TRANSLATE_NOOP("Texts",
                       "无法打开串行口 %s：它正被 %s占用。\n请先停止该程序，或改用其他串行口。"),
     "cannot open %s: it is in use by %s; stop that program, or use another port"},
    {PortWords::PermissionOf,
     QT_TRANSLATE_NOOP("Texts", "无法打开串行口 %s（%s）：没有访问权限。\n%s"),
     "cannot open %s (%s): permission denied; %s"},
    {PortWords::Unsupported,
     QT_TRANSLATE_NOOP("Texts", "串行口 %s 不接受通讯参数 %s。\n请选择其他波特率或校验方式。"),
     "%s refuses the line settings %s"},
    {PortWords::Gone,
     QT_TRANSLATE_NOOP("Texts",
                       "串行口 %s 已断开（转换器被拔出或不再响应）。\n请重新插好转换器："
                       "轮询或查找地址时，程序会自动重新打开它，本提示随之关闭；"
                       "也可用“设置 → 仅更改本机串口”重新打开串行口。"),
     "%s went away (unplugged?)"},
    {PortWords::NotOpen,
     QT_TRANSLATE_NOOP("Texts",
                       "串行口 %s 没有打开。\n请用“设置 → 仅更改本机串口”重新打开串行口。"),
     "%s is not open"},
    {PortWords::NotSerial, kPortOther, "%s is %s"},
    {PortWords::SendTimeout, kPortOther, "%s: %s"},
    {PortWords::Failed, kPortOther, "%s: %s"},
    {PortWords::BadAddress,
     QT_TRANSLATE_NOOP("Texts",
                       "网关地址 %s 无效。\n请写成 rtu+tcp://主机:端口（RTU over TCP）或 "
                       "tcp://主机:端口（Modbus TCP），端口为 1 到 65535。"),
     "%s is not a gateway address; write rtu+tcp://HOST:PORT (RTU over TCP) or "
     "tcp://HOST:PORT (Modbus TCP), with a port 1..65535"},
    {PortWords::HostUnknown,
     QT_TRANSLATE_NOOP(
         "Texts", "无法连接网关 %s：找不到这个主机名。\n请检查主机名，或直接输入网关的 IP 地址。"),
     "cannot connect to %s: the host name is not known; check the name, or give the gateway's "
     "IP address"},
    {PortWords::Refused,
     QT_TRANSLATE_NOOP("Texts",
                       "无法连接网关 %s：网关拒绝了连接。\n请检查端口号，以及网关的 TCP "
                       "服务是否开启（Modbus TCP 用 tcp://，透明传输用 rtu+tcp://）。"),
     "cannot connect to %s: the gateway refuses the connection; check the port number and that "
     "its TCP server is on (Modbus TCP: tcp://, raw RTU: rtu+tcp://)"},
    {PortWords::Unreachable,
     QT_TRANSLATE_NOOP("Texts",
                       "无法连接网关 %s：网关没有应答。\n请检查它的 IP 地址、电源和网线；"
                       "轮询或查找地址时，程序会自动重试。"),
     "cannot connect to %s: the gateway does not answer; check its IP address, its power and "
     "the network cable"},
    {PortWords::Dropped,
     QT_TRANSLATE_NOOP("Texts",
                       "网关 %s 断开了连接（网关重启，或正在为其他客户端服务）。\n"
                       "轮询或查找地址时，程序会自动重新连接，本提示随之关闭；"
                       "也可用“设置 → 仅更改本机串口”重新连接。"),
     "%s: the gateway closed the connection (rebooted, or it serves another client)"},
    {PortWords::NotSerialCause, QT_TRANSLATE_NOOP("Texts", "这不是一个串行口设备"),
     "not a serial device"},
    {PortWords::SendTimeoutCause, QT_TRANSLATE_NOOP("Texts", "数据在规定时间内没有发出"),
     "the request could not be sent in time (a dead adapter, or flow control)"},
    {PortWords::UnknownCause, QT_TRANSLATE_NOOP("Texts", "未知错误"), "the port failed"},
    {PortWords::IoCause, QT_TRANSLATE_NOOP("Texts", "输入输出错误"), nullptr},
    {PortWords::NameTooLongCause, QT_TRANSLATE_NOOP("Texts", "设备名称太长"), nullptr},
    {PortWords::SystemCause, texts::kPortSystemCause, nullptr},
    {PortWords::Holder, QT_TRANSLATE_NOOP("Texts", "%s（进程号 %d）"), "%s (pid %d)"},
    {PortWords::HolderSeparator, QT_TRANSLATE_NOOP("Texts", "、"), ", "},
    {PortWords::JoinGroupAdvice,
     QT_TRANSLATE_NOOP("Texts",
                       "请把当前用户加入 %s 组（sudo usermod -aG %s $USER），重新登录后再试。"),
     "add yourself to the %s group (sudo usermod -aG %s $USER) and log in again"},
    {PortWords::LogInAgainAdvice,
     QT_TRANSLATE_NOOP("Texts",
                       "当前用户已在 %s 组中，但本次登录早于加入该组：请注销后重新登录"
                       "（或运行 newgrp %s）。"),
     "you are in the %s group, but this session began before you were added: log out and in "
     "again (or run newgrp %s)"},
    {PortWords::AdministratorAdvice,
     QT_TRANSLATE_NOOP("Texts",
                       "加入用户组也无济于事：请管理员用 udev 规则（例如 GROUP=\"dialout\", "
                       "MODE=\"0660\"）或 chmod 开放这个设备。"),
     "joining a group will not help: an administrator must allow it, with a udev rule (for "
     "example GROUP=\"dialout\", MODE=\"0660\") or chmod"},
};
static_assert(std::size(kPortWords) ==
                      static_cast<std::size_t>(PortWords::AdministratorAdvice) + 1 &&
                  InEnumOrder(kPortWords, &PortRow::word),
              "port words without their row");

const PortRow& RowOf(PortWords word) {
    return kPortWords[static_cast<std::size_t>(word)];
}

// The window's words: the system's own wording is English, so it gives only the number.
struct WindowWords {
    TextLookup lookup;
    std::string operator()(PortWords word, int sysErrno) const {
        const std::string text = lookup(RowOf(word).text);
        return word == PortWords::SystemCause ? CFormat(text.c_str(), sysErrno) : text;
    }
};

struct MeterctlWords {
    std::string operator()(PortWords word, int sysErrno) const {
        const char* text = RowOf(word).meterctl;
        return text != nullptr ? text : std::strerror(sysErrno);
    }
};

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
template <typename Words>
std::string Cause(int sysErrno, const Words& words) {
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

template <typename Words>
std::string Holders(const std::vector<PortHolder>& holders, const Words& words) {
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

template <typename Words>
std::string Advice(const PortError& error, const Words& words) {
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

template <typename Words>
std::string Detail(const PortError& error, const Words& words) {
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

template <typename Words>
std::string Told(const PortError& error, const Words& words) {
    return CFormat(words(Message(error), error.sysErrno).c_str(), OneLinePath(error.device).c_str(),
                   Detail(error, words).c_str(), Advice(error, words).c_str());
}

}  // namespace

std::string PortErrorText(const PortError& error, TextLookup lookup) {
    return Told(error, WindowWords{lookup});
}

std::string PortErrorWords(const PortError& error) {
    return Told(error, MeterctlWords{});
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

std::string NetworkNameWords(NetworkNameProblem problem, const std::string& name) {
    const char* what = nullptr;
    switch (problem) {
        case NetworkNameProblem::None:
            return {};
        case NetworkNameProblem::BadHost:
            what = "the host is missing or not a host name or address";
            break;
        case NetworkNameProblem::NoPort:
            what = "the TCP port is missing";
            break;
        case NetworkNameProblem::BadPort:
            what = "the TCP port must be a number from 1 to 65535";
            break;
        case NetworkNameProblem::BadPause:
            what = "pause= takes 0 to 1000 (milliseconds)";
            break;
        case NetworkNameProblem::BadOption:
            what = "the only option after \"?\" is pause=MS";
            break;
    }
    return OneLinePath(name) + ": " + what +
           "; write tcp://HOST:PORT (a Modbus TCP gateway) or rtu+tcp://HOST:PORT[?pause=MS] "
           "(a gateway that passes RTU through)";
}
