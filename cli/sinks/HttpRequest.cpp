// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sinks/HttpRequest.h"

#include <cstring>
#include <limits>
#include <optional>

namespace cli {

namespace {

bool IsTokenChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
           (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

bool IsToken(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (!IsTokenChar(c)) {
            return false;
        }
    }
    return true;
}

// Control characters (tab aside) and DEL have no place in a head.
bool HasControl(std::string_view text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7f) {
            return true;
        }
    }
    return false;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Whether a comma-separated header value names `word` (Connection: keep-alive, Upgrade).
bool ListHas(std::string_view list, std::string_view word) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        if (SameWord(Trimmed(list.substr(0, comma)), word)) {
            return true;
        }
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return false;
}

// 1*DIGIT, saturating at the largest value; nullopt for anything else.
std::optional<std::uint64_t> Length(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return value;
}

// The path of a request target: the origin form's up to its query, the absolute form's after
// its authority.
std::string_view PathOf(std::string_view target) {
    if (const std::size_t scheme = target.find("://");
        scheme != std::string_view::npos && target[0] != '/') {
        const std::size_t slash = target.find('/', scheme + 3);
        target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
    }
    return target.substr(0, target.find_first_of("?#"));
}

HttpVerdict Refused(int status, std::size_t length) {
    HttpVerdict v;
    v.complete = true;
    v.headLength = length;
    v.status = status;
    return v;
}

// A request line so far that can already be seen to be none: its method holds what no
// method may (a TLS hello, binary noise).
bool CannotBeMethod(std::string_view partial) {
    for (const char c : partial.substr(0, partial.find(' '))) {
        if (!IsTokenChar(c)) {
            return true;
        }
    }
    return false;
}

struct RequestLine {
    std::string_view method;
    std::string_view target;
    int major = 0;
    int minor = 0;
};

// "GET /metrics HTTP/1.1": three parts, one space apart; nullopt when it is not that.
std::optional<RequestLine> ParseRequestLine(std::string_view line) {
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    RequestLine out{line.substr(0, first), line.substr(first + 1, second - first - 1)};
    const std::string_view version = line.substr(second + 1);
    if (!IsToken(out.method) || out.target.empty() || HasControl(out.target) ||
        version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' ||
        version[5] < '0' || version[5] > '9' || version[7] < '0' || version[7] > '9') {
        return std::nullopt;
    }
    out.major = version[5] - '0';
    out.minor = version[7] - '0';
    return out;
}

}  // namespace

HttpVerdict JudgeHttpRequest(std::string_view received) {
    // Empty lines before a request are allowed and skipped.
    std::size_t start = 0;
    while (start < received.size() && (received[start] == '\r' || received[start] == '\n')) {
        ++start;
    }
    const std::size_t lineEnd = received.find('\n', start);
    if (lineEnd == std::string_view::npos) {
        if (CannotBeMethod(received.substr(start))) {
            return Refused(400, received.size());
        }
        return received.size() >= kHttpHeadLimit ? Refused(431, received.size()) : HttpVerdict{};
    }
    std::string_view first = received.substr(start, lineEnd - start);
    if (!first.empty() && first.back() == '\r') {
        first.remove_suffix(1);
    }
    const std::optional<RequestLine> line = ParseRequestLine(first);
    if (!line) {
        return Refused(400, received.size());
    }
    if (line->major != 1) {
        return Refused(505, received.size());
    }

    // The fields, up to the empty line that ends the head.
    std::optional<std::uint64_t> contentLength;
    bool chunked = false;
    bool expect = false;
    bool close = line->minor == 0;
    std::size_t at = lineEnd + 1;
    for (;;) {
        const std::size_t end = received.find('\n', at);
        if (end == std::string_view::npos) {
            return received.size() >= kHttpHeadLimit ? Refused(431, received.size())
                                                     : HttpVerdict{};
        }
        if (end + 1 > kHttpHeadLimit) {
            return Refused(431, received.size());
        }
        std::string_view field = received.substr(at, end - at);
        at = end + 1;
        if (!field.empty() && field.back() == '\r') {
            field.remove_suffix(1);
        }
        if (field.empty()) {
            break;
        }
        const std::size_t colon = field.find(':');
        // A folded line (leading white space) or a name with white space in it is refused,
        // as a proxy in front might read it otherwise.
        if (colon == std::string_view::npos || !IsToken(field.substr(0, colon))) {
            return Refused(400, received.size());
        }
        const std::string_view name = field.substr(0, colon);
        const std::string_view value = Trimmed(field.substr(colon + 1));
        if (HasControl(value)) {
            return Refused(400, received.size());
        }
        if (SameWord(name, "content-length")) {
            const std::optional<std::uint64_t> length = Length(value);
            if (!length || (contentLength && *contentLength != *length)) {
                return Refused(400, received.size());
            }
            contentLength = length;
        } else if (SameWord(name, "transfer-encoding")) {
            chunked = true;
        } else if (SameWord(name, "expect")) {
            expect = true;
        } else if (SameWord(name, "connection")) {
            if (ListHas(value, "close")) {
                close = true;
            } else if (ListHas(value, "keep-alive")) {
                close = false;
            }
        }
    }

    // What the head says of a body decides before the route: no body is ever read.
    if (chunked && contentLength) {
        return Refused(400, received.size());
    }
    if (expect) {
        return Refused(417, received.size());
    }
    if (chunked) {
        return Refused(411, received.size());
    }
    if (contentLength && *contentLength > kHttpBodyLimit) {
        return Refused(413, received.size());
    }
    HttpVerdict v;
    v.complete = true;
    v.headLength = at;
    v.headOnly = line->method == "HEAD";
    if (PathOf(line->target) != kMetricsPath) {
        v.status = 404;
    } else if (line->method == "GET" || line->method == "HEAD") {
        v.status = 200;
    } else {
        v.status = 405;
    }
    // A body that came with the request stays unread, so nothing can follow it.
    v.keepAlive = !close && (!contentLength || *contentLength == 0);
    return v;
}

const char* HttpReason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 411:
            return "Length Required";
        case 413:
            return "Content Too Large";
        case 417:
            return "Expectation Failed";
        case 431:
            return "Request Header Fields Too Large";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return "Error";
    }
}

namespace {

// The body of a refusal: what was refused, in a line.
std::string RefusalText(int status) {
    switch (status) {
        case 404:
            return "not found: only " + std::string(kMetricsPath) + " is served here\n";
        case 405:
            return "only GET " + std::string(kMetricsPath) + "\n";
        case 408:
            return "the request did not come whole in time\n";
        case 411:
        case 413:
            return "no request body is taken here (at most " + std::to_string(kHttpBodyLimit) +
                   " bytes announced, with Content-Length)\n";
        case 417:
            return "no request body is taken here, so there is no 100 Continue\n";
        case 431:
            return "the request head is longer than " + std::to_string(kHttpHeadLimit) + " bytes\n";
        case 505:
            return "only HTTP/1.0 and HTTP/1.1 are spoken here\n";
        default:
            return "not a request this server understands\n";
    }
}

}  // namespace

std::string HttpAnswer(const HttpVerdict& verdict, const std::string& page,
                       std::string_view contentType) {
    const bool ok = verdict.status == 200;
    const std::string refusal = ok ? std::string() : RefusalText(verdict.status);
    const std::string& body = ok ? page : refusal;
    std::string out = "HTTP/1.1 " + std::to_string(verdict.status) + " " +
                      HttpReason(verdict.status) + "\r\nContent-Type: ";
    out += ok ? contentType : std::string_view("text/plain; charset=utf-8");
    out += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    if (verdict.status == 405) {
        out += "Allow: GET, HEAD\r\n";
    }
    out += verdict.keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!verdict.headOnly) {
        out += body;
    }
    return out;
}

}  // namespace cli
