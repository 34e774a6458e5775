// SPDX-License-Identifier: GPL-3.0-or-later
#include "words/JournalWords.h"

#include "core/Journal.h"
#include "res/Texts.h"
#include "words/ReasonWords.h"
#include "words/Table.h"

namespace {

constexpr JournalKindRow kKinds[] = {
    {journal_kind::kPt, "pt", QT_TRANSLATE_NOOP("Texts", "PT 变比 %s")},
    {journal_kind::kCt, "ct", QT_TRANSLATE_NOOP("Texts", "CT 变比 %s")},
    {journal_kind::kWiring, "wiring", QT_TRANSLATE_NOOP("Texts", "接线方式 %s")},
    {journal_kind::kAddress, "address", QT_TRANSLATE_NOOP("Texts", "通讯地址 %s")},
    {journal_kind::kBaud, "baud", QT_TRANSLATE_NOOP("Texts", "波特率 %s")},
    {journal_kind::kParity, "parity", QT_TRANSLATE_NOOP("Texts", "校验位 %s")},
    {journal_kind::kAccuracy, "accuracy", QT_TRANSLATE_NOOP("Texts", "精度 %s")},
    {journal_kind::kClearEnergy, nullptr, QT_TRANSLATE_NOOP("Texts", "电能清零")},
    {journal_kind::kFactoryInit, nullptr, QT_TRANSLATE_NOOP("Texts", "出厂初始化")},
};

constexpr const char* kConfirmed = QT_TRANSLATE_NOOP("Texts", "已确认");
// An intent line no write line ends: the frame went out, and the program was ended before
// it could say how the meter answered.
constexpr const char* kSentUnknown = QT_TRANSLATE_NOOP("Texts", "已发送，结果未知");
constexpr const char* kNotRead = QT_TRANSLATE_NOOP("Texts", "未读取应答");
constexpr const char* kNotChecked = QT_TRANSLATE_NOOP("Texts", "收到应答，未核对");
// The journal keeps neither the wait nor who answered.
constexpr const char* kLate = QT_TRANSLATE_NOOP("Texts", "应答来得太迟");
constexpr const char* kOtherAddress = QT_TRANSLATE_NOOP("Texts", "收到其他地址的应答");

}  // namespace

const JournalKindRow* JournalKindOf(std::string_view kind) {
    for (const JournalKindRow& row : kKinds) {
        if (kind == row.kind) {
            return &row;
        }
    }
    return nullptr;
}

std::string JournalAnswerText(const JournalEntry& e, TextLookup lookup) {
    if (e.intent) {
        return lookup(kSentUnknown);
    }
    if (e.confirmed) {
        return lookup(kConfirmed);
    }
    if (e.reason == kReasonNotRead) {
        return lookup(kNotRead);
    }
    if (e.reason == kReasonNotChecked) {
        return lookup(kNotChecked);
    }
    const std::optional<FailureReason> reason = ReasonOfKey(e.reason);
    if (!reason) {
        return e.reason.empty() ? lookup(texts::kJournalUnknownValue) : e.reason;
    }
    if (*reason == FailureReason::LateReply) {
        return lookup(kLate);
    }
    if (*reason == FailureReason::OtherAddress) {
        return lookup(kOtherAddress);
    }
    ReplyVerdict verdict{*reason};
    verdict.exceptionCode = static_cast<std::uint8_t>(e.exceptionCode);
    return FailureShortText(verdict, lookup);
}
