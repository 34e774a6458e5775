// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// What a Modbus RTU frame says, as kinds and numbers: the function, the first register, the
// count or the value, the exception code. The words are made above (words/FrameWords).
enum class FrameKind {
    None,              // no frame to read
    ReadRequest,       // function 3: first register, count
    WriteOneRequest,   // function 6: register, value
    WriteManyRequest,  // function 16: first register, count (the values follow)
    ReadReply,         // function 3: the count of registers its data holds
    WriteOneReply,     // function 6: register, value, as the request had them
    WriteManyReply,    // function 16: first register, count
    ExceptionReply,    // the function with its high bit set: the exception code
    OtherFunction,     // a function the program does not use; the last
};
inline constexpr std::size_t kFrameKindCount =
    static_cast<std::size_t>(FrameKind::OtherFunction) + 1;

struct FrameSummary {
    FrameKind kind = FrameKind::None;
    std::uint8_t address = 0;
    std::uint8_t function = 0;  // without the exception bit
    std::uint16_t first = 0;    // register
    std::uint16_t count = 0;    // registers
    std::uint16_t value = 0;
    std::uint8_t exceptionCode = 0;
};

// A request as sent. Too short a frame for its function is None.
FrameSummary SummarizeRequest(const std::uint8_t* frame, std::size_t length);
// A reply starting at frame[0]. Too short a frame for its function is None.
FrameSummary SummarizeReply(const std::uint8_t* frame, std::size_t length);
// The reply in a collection: the one found at `found`, else a complete exception reply (CRC
// holding) to the request, else None.
FrameSummary SummarizeCollection(const std::uint8_t* buf, std::size_t count, int found,
                                 const std::uint8_t* request, std::size_t requestLength);
