// SPDX-License-Identifier: GPL-3.0-or-later
// What the metrics server makes of the bytes a client sends: whatever they are, a verdict it
// can answer or a wait for more, never past the head limit; a verdict once given stays the
// same however many more bytes come; the answer says its status and the length of its body.
// Input: the bytes a client sent, as far as the server reads them.

#include <algorithm>
#include <string>
#include <string_view>

#include "cli/sinks/HttpRequest.h"
#include "fuzz/FuzzSeeds.h"

using namespace cli;

namespace {

std::vector<FuzzBytes> Seeds() {
    std::vector<FuzzBytes> seeds;
    for (const char* text : {
             "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1:9464\r\nAccept: */*\r\n\r\n",
             "HEAD /metrics HTTP/1.0\r\nConnection: keep-alive\r\n\r\nGET / HTTP/1.1\r\n\r\n",
             "POST /metrics HTTP/1.1\r\nContent-Length: 300000000\r\nExpect: 100-continue\r\n\r\n",
             "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 4\r\n\r\nabcd",
             "GET http://h/metrics?x HTTP/1.1\r\nX: a\r\n b\r\n\r\n",
         }) {
        seeds.push_back(FuzzWriter().Raw(std::string(text)).Bytes());
    }
    return seeds;
}

bool Known(int status) {
    for (const int s : {200, 400, 404, 405, 411, 413, 417, 431, 505}) {
        if (status == s) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIfAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The server never holds more than the limit.
    const std::string_view bytes(reinterpret_cast<const char*>(data),
                                 std::min(size, kHttpHeadLimit));
    const HttpVerdict v = JudgeHttpRequest(bytes);
    if (!v.complete) {
        FUZZ_CHECK(bytes.size() < kHttpHeadLimit);
        FUZZ_CHECK(v.status == 0 && v.headLength == 0);
        return 0;
    }
    FUZZ_CHECK(Known(v.status));
    FUZZ_CHECK(v.headLength > 0 && v.headLength <= bytes.size());
    const bool routed = v.status == 200 || v.status == 404 || v.status == 405;
    FUZZ_CHECK(routed || !v.keepAlive);
    if (v.keepAlive) {
        // The head taken ends with its empty line.
        FUZZ_CHECK(bytes[v.headLength - 1] == '\n');
    }
    // The same verdict on every longer input that begins with this one.
    for (const std::size_t cut : {bytes.size() / 2, bytes.size() - 1}) {
        const HttpVerdict early = JudgeHttpRequest(bytes.substr(0, cut));
        if (early.complete && early.status != 431) {
            FUZZ_CHECK(early.status == v.status);
            if (routed) {
                FUZZ_CHECK(early.headLength == v.headLength && early.keepAlive == v.keepAlive);
            }
        }
    }
    const std::string answer = HttpAnswer(v, "page\n", "text/plain");
    const std::string start = "HTTP/1.1 " + std::to_string(v.status) + " ";
    FUZZ_CHECK(answer.compare(0, start.size(), start) == 0);
    const std::size_t headEnd = answer.find("\r\n\r\n");
    FUZZ_CHECK(headEnd != std::string::npos);
    const std::size_t length = answer.find("\r\nContent-Length: ");
    FUZZ_CHECK(length != std::string::npos && length < headEnd);
    const std::size_t body = std::stoul(answer.substr(length + 18));
    FUZZ_CHECK(answer.size() - headEnd - 4 == (v.headOnly ? 0 : body));
    return 0;
}
