// SPDX-License-Identifier: GPL-3.0-or-later
#include "words/ReasonWords.h"

#include <iterator>

#include "link/CFormat.h"
#include "words/English.h"
#include "words/Table.h"

namespace {

constexpr const char* kAdviceFraming = QT_TRANSLATE_NOOP("Texts", "请检查波特率和校验位");
// A port error on a network line: the gateway's connection, not an adapter.
constexpr const char* kAdviceGatewayLost =
    QT_TRANSLATE_NOOP("Texts", "请检查网关的电源和网络；连接恢复后程序会自动重新连接");

// The formats take: Exception the code (%d) and its name (%s); LateReply the wait (%u);
// OtherAddress the address that answered (%d).
constexpr ReasonRow kReasons[] = {
    {FailureReason::None, "", QT_TRANSLATE_NOOP("Texts", "找到应答"), nullptr, ""},
    {FailureReason::PortError, "port_error", QT_TRANSLATE_NOOP("Texts", "串行口出错"),
     QT_TRANSLATE_NOOP("Texts", "网关连接中断"),
     QT_TRANSLATE_NOOP("Texts", "请检查转换器；插好后程序会自动重新打开串行口")},
    {FailureReason::Exception, "exception", QT_TRANSLATE_NOOP("Texts", "仪表返回异常 %d（%s）"),
     QT_TRANSLATE_NOOP("Texts", "网关返回异常 %d（%s）"),
     QT_TRANSLATE_NOOP("Texts", "仪表拒绝了这个请求")},
    {FailureReason::LateReply, "late_reply",
     QT_TRANSLATE_NOOP("Texts", "仪表应答太慢（应答在 %u ms 的等待之后才到）"),
     QT_TRANSLATE_NOOP("Texts",
                       "仪表应答太慢（应答在 %u ms 的等待之后才到；网关本身也会增加延迟）"),
     QT_TRANSLATE_NOOP("Texts", "meterctl diagnose 可测出仪表的应答延迟")},
    {FailureReason::OtherAddress, "other_address", QT_TRANSLATE_NOOP("Texts", "收到地址 %d 的应答"),
     nullptr, QT_TRANSLATE_NOOP("Texts", "请检查子机地址")},
    {FailureReason::BadCrc, "bad_crc", QT_TRANSLATE_NOOP("Texts", "应答的 CRC 校验错误"), nullptr,
     QT_TRANSLATE_NOOP("Texts", "请检查接线和干扰（屏蔽、终端电阻）")},
    {FailureReason::TooShort, "too_short", QT_TRANSLATE_NOOP("Texts", "应答不完整"), nullptr,
     kAdviceFraming},
    {FailureReason::Echo, "echo", QT_TRANSLATE_NOOP("Texts", "只收到本机发出的请求（回波）"),
     nullptr, QT_TRANSLATE_NOOP("Texts", "请检查转换器的收发切换和 A、B 接线")},
    {FailureReason::Garbage, "garbage", QT_TRANSLATE_NOOP("Texts", "收到数据，但没有有效的帧"),
     nullptr, kAdviceFraming},
    {FailureReason::BadFrame, "bad_frame",
     QT_TRANSLATE_NOOP("Texts", "网关送来的数据不是有效的 Modbus TCP 帧"), nullptr,
     QT_TRANSLATE_NOOP("Texts",
                       "请检查端口的写法：Modbus TCP 网关用 tcp://，透传 RTU 的网关用 rtu+tcp://")},
    {FailureReason::Broadcast, "broadcast", QT_TRANSLATE_NOOP("Texts", "广播地址 0 无应答"),
     nullptr,
     QT_TRANSLATE_NOOP("Texts",
                       "0 是广播地址，仪表通常不应答；请输入仪表的地址，或点击“轮询地址”查找")},
    {FailureReason::NoReply, "no_reply", QT_TRANSLATE_NOOP("Texts", "无应答"), nullptr,
     QT_TRANSLATE_NOOP("Texts", "请检查接线、子机地址和仪表电源")},
};
static_assert(std::size(kReasons) == kFailureReasonCount, "a failure reason without its row");
static_assert(InEnumOrder(kReasons, &ReasonRow::reason), "the rows out of the enum's order");

struct ExceptionRow {
    std::uint8_t code;
    const char* name;
    const char* gatewayAdvice;  // what to check when a gateway says it; null: the meter said it
};

// The names of the Modbus application protocol's current edition (server, not slave).
constexpr ExceptionRow kExceptions[] = {
    {1, QT_TRANSLATE_NOOP("Texts", "非法功能"), nullptr},
    {2, QT_TRANSLATE_NOOP("Texts", "非法数据地址"), nullptr},
    {3, QT_TRANSLATE_NOOP("Texts", "非法数据值"), nullptr},
    {4, QT_TRANSLATE_NOOP("Texts", "从站设备故障"), nullptr},
    {5, QT_TRANSLATE_NOOP("Texts", "确认"), nullptr},
    {6, QT_TRANSLATE_NOOP("Texts", "从站设备忙"), nullptr},
    {8, QT_TRANSLATE_NOOP("Texts", "存储奇偶性差错"), nullptr},
    {10, QT_TRANSLATE_NOOP("Texts", "网关路径不可用"),
     QT_TRANSLATE_NOOP("Texts", "网关没有通往这个子机地址的串口，请检查网关的串口设置和地址映射")},
    {11, QT_TRANSLATE_NOOP("Texts", "网关目标设备无响应"),
     QT_TRANSLATE_NOOP("Texts",
                       "网关没有收到仪表的应答，请检查接线、子机地址，"
                       "以及网关串口的波特率和校验位是否与仪表一致")},
};
constexpr const char* kExceptionUnknown = QT_TRANSLATE_NOOP("Texts", "未知异常");

constexpr const char* kReasonWithAdvice = QT_TRANSLATE_NOOP("Texts", "%s：%s");
constexpr const char* kVerdictFound = QT_TRANSLATE_NOOP("Texts", "在偏移 %d 处找到应答");
constexpr const char* kVerdictNotExamined = QT_TRANSLATE_NOOP("Texts", "未检查");

const ReasonRow& RowOf(FailureReason reason) {
    return kReasons[static_cast<std::size_t>(reason)];
}

const ExceptionRow* ExceptionOf(std::uint8_t code) {
    for (const ExceptionRow& row : kExceptions) {
        if (row.code == code) {
            return &row;
        }
    }
    return nullptr;
}

// Whether the verdict takes the gateway's form of its row's words.
bool ThroughGateway(const ReplyVerdict& verdict) {
    return verdict.reason == FailureReason::Exception ? IsGatewayException(verdict.exceptionCode)
                                                      : verdict.throughGateway;
}

const char* AdviceOf(const ReplyVerdict& verdict) {
    if (verdict.reason == FailureReason::Exception && IsGatewayException(verdict.exceptionCode)) {
        return ExceptionOf(verdict.exceptionCode)->gatewayAdvice;
    }
    if (verdict.reason == FailureReason::PortError && verdict.throughGateway) {
        return kAdviceGatewayLost;
    }
    return RowOf(verdict.reason).advice;
}

}  // namespace

std::span<const ReasonRow> ReasonRows() {
    return kReasons;
}

const char* ReasonKey(FailureReason reason) {
    return RowOf(reason).key;
}

std::optional<FailureReason> ReasonOfKey(std::string_view key) {
    for (const ReasonRow& row : kReasons) {
        if (!key.empty() && key == row.key) {
            return row.reason;
        }
    }
    return std::nullopt;
}

bool IsGatewayException(std::uint8_t code) {
    const ExceptionRow* row = ExceptionOf(code);
    return row != nullptr && row->gatewayAdvice != nullptr;
}

std::string ExceptionText(std::uint8_t code, TextLookup lookup) {
    const ExceptionRow* row = ExceptionOf(code);
    return lookup(row != nullptr ? row->name : kExceptionUnknown);
}

std::string ReasonText(const ReplyVerdict& verdict, TextLookup lookup) {
    const ReasonRow& row = RowOf(verdict.reason);
    const std::string format =
        lookup(row.gateway != nullptr && ThroughGateway(verdict) ? row.gateway : row.text);
    switch (verdict.reason) {
        case FailureReason::Exception:
            return CFormat(format.c_str(), verdict.exceptionCode,
                           ExceptionText(verdict.exceptionCode, lookup).c_str());
        case FailureReason::LateReply:
            return CFormat(format.c_str(), verdict.waitMs);
        case FailureReason::OtherAddress:
            return CFormat(format.c_str(), verdict.otherAddress);
        default:
            return format;
    }
}

std::string FailureShortText(const ReplyVerdict& verdict, TextLookup lookup) {
    return verdict.reason == FailureReason::None ? std::string() : ReasonText(verdict, lookup);
}

std::string FailureText(const ReplyVerdict& verdict, TextLookup lookup) {
    if (verdict.reason == FailureReason::None) {
        return {};
    }
    return CFormat(lookup(kReasonWithAdvice).c_str(), ReasonText(verdict, lookup).c_str(),
                   lookup(AdviceOf(verdict)).c_str());
}

std::string ExchangeVerdictText(const ExchangeRecord& record, TextLookup lookup) {
    if (!record.searched && record.verdict.reason != FailureReason::PortError) {
        return lookup(kVerdictNotExamined);
    }
    if (record.searched && record.found >= 0) {
        return CFormat(lookup(kVerdictFound).c_str(), static_cast<int>(record.found));
    }
    return ReasonText(record.verdict, lookup);
}

std::string ReasonWords(const ReplyVerdict& verdict) {
    return InLine(ReasonText(verdict, EnglishText));
}

std::string GatewayAdviceWords(std::uint8_t code) {
    return IsGatewayException(code) ? InLine(EnglishText(ExceptionOf(code)->gatewayAdvice))
                                    : std::string();
}

std::string ExchangeVerdictWords(const ExchangeRecord& record) {
    return InLine(ExchangeVerdictText(record, EnglishText));
}
