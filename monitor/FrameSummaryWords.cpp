// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/FrameSummaryWords.h"

#include "core/FrameSummaryText.h"
#include "monitor/VerdictText.h"
#include "res/Texts.h"

namespace {

// Puts a frame's summary into the window's words: FrameSummaryText calls back with a FrameWords
// value and a number, Source picks the source text for them, and `lookup` turns that into the text
// shown.
const char* Source(FrameWords word, int number) {
    switch (word) {
        case FrameWords::ReadRequest:
            return texts::kFrameReadRequest;
        case FrameWords::WriteOneRequest:
            return texts::kFrameWriteOneRequest;
        case FrameWords::WriteManyRequest:
            return texts::kFrameWriteManyRequest;
        case FrameWords::ReadReply:
            return texts::kFrameReadReply;
        case FrameWords::WriteOneReply:
            return texts::kFrameWriteOneReply;
        case FrameWords::WriteManyReply:
            return texts::kFrameWriteManyReply;
        case FrameWords::ExceptionReply:
            return texts::kFrameException;
        case FrameWords::OtherFunction:
            return texts::kFrameOtherFunction;
        case FrameWords::ExceptionName:
            // Only this case uses `number`, cut to one byte as the exception code.
            return ExceptionSource(static_cast<std::uint8_t>(number));
    }
    // The switch has no default, so a compiler can warn about an enumerator without a case.
    return "";
}

}  // namespace

std::string FrameSummaryWords(const FrameSummary& summary, TextLookup lookup) {
    return FrameSummaryText(
        summary, [lookup](FrameWords word, int number) { return lookup(Source(word, number)); });
}
