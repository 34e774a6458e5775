// SPDX-License-Identifier: GPL-3.0-or-later
#include "words/FrameWords.h"

#include <iterator>

#include "link/CFormat.h"
#include "words/English.h"
#include "words/ReasonWords.h"
#include "words/Table.h"

namespace {

struct FrameRow {
    FrameKind kind;
    const char* text;
};
constexpr FrameRow kFrames[] = {
    {FrameKind::None, ""},
    {FrameKind::ReadRequest, QT_TRANSLATE_NOOP("Texts", "地址 %d：读寄存器 0x%04X 起 %u 个")},
    {FrameKind::WriteOneRequest, QT_TRANSLATE_NOOP("Texts", "地址 %d：写寄存器 0x%04X = %u")},
    {FrameKind::WriteManyRequest, QT_TRANSLATE_NOOP("Texts", "地址 %d：写寄存器 0x%04X 起 %u 个")},
    {FrameKind::ReadReply, QT_TRANSLATE_NOOP("Texts", "地址 %d：%u 个寄存器的数据")},
    {FrameKind::WriteOneReply, QT_TRANSLATE_NOOP("Texts", "地址 %d：确认寄存器 0x%04X = %u")},
    {FrameKind::WriteManyReply, QT_TRANSLATE_NOOP("Texts", "地址 %d：确认寄存器 0x%04X 起 %u 个")},
    {FrameKind::ExceptionReply, QT_TRANSLATE_NOOP("Texts", "地址 %d：异常 %d（%s），功能码 %d")},
    {FrameKind::OtherFunction, QT_TRANSLATE_NOOP("Texts", "地址 %d：功能码 %d")},
};
static_assert(std::size(kFrames) == kFrameKindCount && InEnumOrder(kFrames, &FrameRow::kind),
              "a frame kind without its row");

}  // namespace

std::string FrameSummaryText(const FrameSummary& s, TextLookup lookup) {
    const std::string format = lookup(kFrames[static_cast<std::size_t>(s.kind)].text);
    const int address = s.address;
    switch (s.kind) {
        case FrameKind::None:
            return {};
        case FrameKind::ReadRequest:
        case FrameKind::WriteManyRequest:
        case FrameKind::WriteManyReply:
            return CFormat(format.c_str(), address, unsigned{s.first}, unsigned{s.count});
        case FrameKind::WriteOneRequest:
        case FrameKind::WriteOneReply:
            return CFormat(format.c_str(), address, unsigned{s.first}, unsigned{s.value});
        case FrameKind::ReadReply:
            return CFormat(format.c_str(), address, unsigned{s.count});
        case FrameKind::ExceptionReply:
            return CFormat(format.c_str(), address, s.exceptionCode,
                           ExceptionText(s.exceptionCode, lookup).c_str(),
                           static_cast<int>(s.function));
        case FrameKind::OtherFunction:
            return CFormat(format.c_str(), address, static_cast<int>(s.function));
    }
    return {};
}

std::string FrameSummaryWords(const FrameSummary& summary) {
    return InLine(FrameSummaryText(summary, EnglishText));
}
