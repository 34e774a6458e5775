// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cli {

// What the metrics server makes of the bytes a client sent: pure, so every odd request can be
// tried without a socket. The server takes GET and HEAD of one path and never reads a body:
// the head alone decides the answer, and a request that carries a body ends its connection.

// The one page served.
inline constexpr std::string_view kMetricsPath = "/metrics";
// The longest request head taken; a longer one is refused (431) unread.
inline constexpr std::size_t kHttpHeadLimit = 8192;
// The longest body a request may announce and still be answered by its route (a refused
// POST); a longer one is refused at once (413). The body itself is never read.
inline constexpr std::uint64_t kHttpBodyLimit = 4096;

struct HttpVerdict {
    // Enough has come to answer: a whole head, or a fault that more bytes cannot mend.
    bool complete = false;
    std::size_t headLength = 0;  // the bytes of the head, answered; the next request follows
    int status = 0;              // 200, 404, 405, 400, ...
    bool headOnly = false;       // HEAD: the answer without its body
    bool keepAlive = false;      // the connection may carry another request after this one
};

// The first request in `received`: incomplete while its head has not ended (and nothing in it
// is wrong yet).
HttpVerdict JudgeHttpRequest(std::string_view received);

// The answer to a verdict: status line, headers and, unless headOnly, the body; `page` is the
// body of a 200.
std::string HttpAnswer(const HttpVerdict& verdict, const std::string& page,
                       std::string_view contentType);

// "Request Timeout" for 408, ...
const char* HttpReason(int status);

}  // namespace cli
