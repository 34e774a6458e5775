// SPDX-License-Identifier: GPL-3.0-or-later
// What the metrics server makes of a request head before it answers: the route, the refusals
// decided on the head alone (bodies, Expect, lengths, versions, garbage), when a connection
// may carry another request, and when it must wait for more.

#include <gtest/gtest.h>

#include <string>

#include "cli/sinks/HttpRequest.h"

using namespace cli;

namespace {

struct Row {
    const char* what;
    std::string bytes;
    bool complete;
    int status;
    bool keepAlive;
};

template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

const std::string kHost = "Host: 127.0.0.1:9464\r\n";

TEST(HttpRequest, EachHeadIsJudgedBeforeAnyBody) {
    const std::string big(kHttpHeadLimit, 'a');
    const Row rows[] = {
        {"a scrape", "GET /metrics HTTP/1.1\r\n" + kHost + "\r\n", true, 200, true},
        {"HEAD", "HEAD /metrics HTTP/1.1\r\n" + kHost + "\r\n", true, 200, true},
        {"a query after the path", "GET /metrics?x=1 HTTP/1.1\r\n\r\n", true, 200, true},
        {"the absolute form", "GET http://h:9464/metrics HTTP/1.1\r\n\r\n", true, 200, true},
        {"bare line feeds", "GET /metrics HTTP/1.1\n" + kHost + "\n", true, 200, true},
        {"empty lines before it", "\r\n\r\nGET /metrics HTTP/1.1\r\n\r\n", true, 200, true},
        {"HTTP/1.0 closes", "GET /metrics HTTP/1.0\r\n\r\n", true, 200, false},
        {"HTTP/1.0 keep-alive", "GET /metrics HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true,
         200, true},
        {"Connection: close", "GET /metrics HTTP/1.1\r\nConnection: close\r\n\r\n", true, 200,
         false},
        {"another path", "GET / HTTP/1.1\r\n\r\n", true, 404, true},
        {"a longer path", "GET /metricsx HTTP/1.1\r\n\r\n", true, 404, true},
        {"POST without a body", "POST /metrics HTTP/1.1\r\nContent-Length: 0\r\n\r\n", true, 405,
         true},
        {"a small body is routed, then ends the connection",
         "POST /metrics HTTP/1.1\r\nContent-Length: 1\r\n\r\nx", true, 405, false},
        {"an unknown method", "BREW /metrics HTTP/1.1\r\n\r\n", true, 405, true},
        {"300 MB announced", "POST /metrics HTTP/1.1\r\nContent-Length: 300000000\r\n\r\n", true,
         413, false},
        {"just over the limit",
         "POST / HTTP/1.1\r\nContent-Length: " + std::to_string(kHttpBodyLimit + 1) + "\r\n\r\n",
         true, 413, false},
        {"a length past 64 bits",
         "POST / HTTP/1.1\r\nContent-Length: 999999999999999999999999\r\n\r\n", true, 413, false},
        {"Expect on a big body",
         "POST /metrics HTTP/1.1\r\nContent-Length: 300000000\r\nExpect: 100-continue\r\n\r\n",
         true, 417, false},
        {"Expect on GET", "GET /metrics HTTP/1.1\r\nExpect: 100-continue\r\n\r\n", true, 417,
         false},
        {"chunked", "POST /metrics HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", true, 411,
         false},
        {"chunked and a length",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n", true, 400,
         false},
        {"a length in words", "POST / HTTP/1.1\r\nContent-Length: abc\r\n\r\n", true, 400, false},
        {"a negative length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", true, 400, false},
        {"two lengths that differ",
         "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", true, 400, false},
        {"a list of lengths", "POST / HTTP/1.1\r\nContent-Length: 1, 2\r\n\r\n", true, 400, false},
        {"HTTP/2", "GET /metrics HTTP/2.0\r\n\r\n", true, 505, false},
        {"HTTP/0.9", "GET /metrics\r\n\r\n", true, 400, false},
        {"two spaces", "GET  /metrics HTTP/1.1\r\n\r\n", true, 400, false},
        {"a version in words", "GET /metrics HTTPS/1.1\r\n\r\n", true, 400, false},
        {"a folded field", "GET /metrics HTTP/1.1\r\nX-A: 1\r\n  2\r\n\r\n", true, 400, false},
        {"white space before the colon", "GET /metrics HTTP/1.1\r\nHost : x\r\n\r\n", true, 400,
         false},
        {"a field without a colon", "GET /metrics HTTP/1.1\r\nHost\r\n\r\n", true, 400, false},
        {"a NUL in a value", Bytes("GET /metrics HTTP/1.1\r\nX: a\0b\r\n\r\n"), true, 400, false},
        {"a TLS hello, at its first byte", Bytes("\x16\x03\x01\x02\x00\x01"), true, 400, false},
        {"binary noise", Bytes("\x00\xff\xfe"), true, 400, false},
        {"a head at its limit", "GET /metrics HTTP/1.1\r\nX: " + big, true, 431, false},
        {"a request line at the limit", "GET /" + big, true, 431, false},
        {"half a request line", "GET /metr", false, 0, false},
        {"a head not ended", "GET /metrics HTTP/1.1\r\nHost: x\r\n", false, 0, false},
        {"one byte", "G", false, 0, false},
    };
    for (const Row& row : rows) {
        const HttpVerdict v = JudgeHttpRequest(row.bytes);
        EXPECT_EQ(v.complete, row.complete) << row.what;
        EXPECT_EQ(v.status, row.status) << row.what;
        EXPECT_EQ(v.keepAlive, row.keepAlive) << row.what;
    }
}

TEST(HttpRequest, PipelinedRequestsAreTakenOneHeadAtATime) {
    const std::string first = "GET /metrics HTTP/1.1\r\n" + kHost + "\r\n";
    const std::string second = "HEAD /nothing HTTP/1.1\r\n\r\n";
    const std::string third = "GET /metrics HTTP/1.1\r\nConnection: close\r\n\r\n";
    std::string bytes = first + second + third + "GET /met";
    const int statuses[] = {200, 404, 200};
    const bool heads[] = {false, true, false};
    for (int i = 0; i < 3; ++i) {
        const HttpVerdict v = JudgeHttpRequest(bytes);
        ASSERT_TRUE(v.complete) << i;
        EXPECT_EQ(v.status, statuses[i]) << i;
        EXPECT_EQ(v.headOnly, heads[i]) << i;
        bytes.erase(0, v.headLength);
    }
    EXPECT_EQ(bytes, "GET /met");
    EXPECT_FALSE(JudgeHttpRequest(bytes).complete);
}

TEST(HttpRequest, AnswersSayTheirLengthAndWhetherTheConnectionStays) {
    HttpVerdict page;
    page.complete = true;
    page.status = 200;
    page.keepAlive = true;
    EXPECT_EQ(HttpAnswer(page, "up 1\n", "text/plain"),
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n"
              "Connection: keep-alive\r\n\r\nup 1\n");
    page.headOnly = true;
    EXPECT_EQ(HttpAnswer(page, "up 1\n", "text/plain"),
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n"
              "Connection: keep-alive\r\n\r\n");

    const HttpVerdict post = JudgeHttpRequest("POST /metrics HTTP/1.1\r\n\r\n");
    const std::string refused = HttpAnswer(post, "secret page", "text/plain");
    EXPECT_EQ(refused.rfind("HTTP/1.1 405 Method Not Allowed\r\n", 0), 0u) << refused;
    EXPECT_NE(refused.find("\r\nAllow: GET, HEAD\r\n"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("secret page"), std::string::npos) << refused;

    const HttpVerdict big =
        JudgeHttpRequest("POST /metrics HTTP/1.1\r\nContent-Length: 300000000\r\n\r\n");
    const std::string tooLarge = HttpAnswer(big, {}, "text/plain");
    EXPECT_EQ(tooLarge.rfind("HTTP/1.1 413 Content Too Large\r\n", 0), 0u) << tooLarge;
    EXPECT_NE(tooLarge.find("\r\nConnection: close\r\n"), std::string::npos) << tooLarge;
}

}  // namespace
