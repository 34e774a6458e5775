// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FrameSummaryText.h"

#include "core/ReasonWords.h"
#include "link/CFormat.h"

std::string FrameSummaryText(const FrameSummary& s, const FrameWordsLookup& words) {
    const auto format = [&](FrameWords word) { return words(word, 0); };
    const int address = s.address;
    switch (s.kind) {
        case FrameKind::None:
            return {};
        case FrameKind::ReadRequest:
            return CFormat(format(FrameWords::ReadRequest).c_str(), address, unsigned{s.first},
                           unsigned{s.count});
        case FrameKind::WriteOneRequest:
            return CFormat(format(FrameWords::WriteOneRequest).c_str(), address, unsigned{s.first},
                           unsigned{s.value});
        case FrameKind::WriteManyRequest:
            return CFormat(format(FrameWords::WriteManyRequest).c_str(), address, unsigned{s.first},
                           unsigned{s.count});
        case FrameKind::ReadReply:
            return CFormat(format(FrameWords::ReadReply).c_str(), address, unsigned{s.count});
        case FrameKind::WriteOneReply:
            return CFormat(format(FrameWords::WriteOneReply).c_str(), address, unsigned{s.first},
                           unsigned{s.value});
        case FrameKind::WriteManyReply:
            return CFormat(format(FrameWords::WriteManyReply).c_str(), address, unsigned{s.first},
                           unsigned{s.count});
        case FrameKind::ExceptionReply:
            return CFormat(format(FrameWords::ExceptionReply).c_str(), address, s.exceptionCode,
                           words(FrameWords::ExceptionName, s.exceptionCode).c_str(),
                           static_cast<int>(s.function));
        case FrameKind::OtherFunction:
            return CFormat(format(FrameWords::OtherFunction).c_str(), address,
                           static_cast<int>(s.function));
    }
    return {};
}

std::string EnglishFrameWords(FrameWords word, int number) {
    switch (word) {
        case FrameWords::ReadRequest:
            return "address %d: read 0x%04X, %u registers";
        case FrameWords::WriteOneRequest:
            return "address %d: write 0x%04X = %u";
        case FrameWords::WriteManyRequest:
            return "address %d: write 0x%04X, %u registers";
        case FrameWords::ReadReply:
            return "address %d: data of %u register(s)";
        case FrameWords::WriteOneReply:
            return "address %d: confirms 0x%04X = %u";
        case FrameWords::WriteManyReply:
            return "address %d: confirms 0x%04X, %u registers";
        case FrameWords::ExceptionReply:
            return "address %d: exception %d (%s) to function %d";
        case FrameWords::OtherFunction:
            return "address %d: function %d";
        case FrameWords::ExceptionName:
            return ExceptionWords(static_cast<std::uint8_t>(number));
    }
    return {};
}
