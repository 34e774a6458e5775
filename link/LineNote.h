// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

// What a line noticed beside the bytes it hands up. A Modbus TCP gateway's framing tells
// more than a serial line can: whose reply a frame is, and whether the bytes make frames.
struct LineNote {
    enum class Kind {
        // A reply whose transaction id names an earlier request that got none: kept out of
        // the bytes handed up, so that no later exchange takes it for its own.
        LateReply,
        // Bytes that make no Modbus TCP frame (a protocol id other than 0, a length no frame
        // has): dropped, and the stream framed again from the bytes after them.
        BadFrame,
    };
    Kind kind = Kind::LateReply;
    std::vector<std::uint8_t> request;  // LateReply: the RTU request it answers
    std::vector<std::uint8_t> bytes;    // LateReply: the reply as an RTU frame; BadFrame: the
                                        // bytes dropped (at most the first kMaxNoteBytes)

    static constexpr std::size_t kMaxNoteBytes = 260;
};
