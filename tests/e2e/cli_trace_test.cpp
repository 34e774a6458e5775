// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl --trace: a line on stderr for every exchange the meter heard, saying what the
// frames say, the round trip and the verdict, or a JSON object per line; what the command
// prints on stdout, its exit status and its own messages stay as they are without it.

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "format/JsonReader.h"
#include "sim/MeterSimulator.h"
#include "tests/support/CliRun.h"
#include "tests/support/MetersimProcess.h"

namespace {

using Args = std::vector<std::string>;

// stderr split into the trace's lines and the rest.
struct Stderr {
    std::vector<std::string> trace;
    std::string rest;
};
// Each line goes to exactly one side, chosen by its prefix, and keeps its order. The rest gets a
// newline after every line, so it can be compared with the whole stderr of an untraced run.
Stderr Split(const std::string& err, const std::string& traceStart) {
    Stderr split;
    for (const std::string& line : Lines(err)) {
        if (line.starts_with(traceStart)) {
            split.trace.push_back(line);
        } else {
            split.rest += line + "\n";
        }
    }
    return split;
}

// The first list is taken by value, so a table row passed in stays as it was and can be used again
// for the traced run.
Args With(Args args, const Args& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// One line of the text trace: time, sequence, the request with its summary, what came back
// (with the round trip once a reply did), the verdict.
const std::regex kTraceLine(
    R"(trace \d\d:\d\d:\d\d\.\d{3} #\d+ sent \d+ bytes \[[0-9A-F ]+\] address \d+: [a-z]+ 0x[0-9A-F]{4}[^;]*; )"
    R"(received \d+ bytes?(, round trip \d+ ms)?( \[[0-9A-F ]+\])?( address \d+: [^;]+)?; )"
    R"((reply found at offset \d+|[a-z].*))");

class CliTrace : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no command runs against
        // a simulator that did not start.
        ASSERT_TRUE(sim.Start(&error)) << error;
        // Frozen, so that two reads print the same values.
        sim.WithModel([](MeterModel& meter) { meter.SetFrozen(true); });
    }
    Args On(Args args) const { return With(std::move(args), {"--port", sim.DevicePath()}); }
    // The count covers everything heard since the simulator started, so a test that wants one
    // command's requests has to subtract.
    int Heard() { return static_cast<int>(sim.Heard().size()); }

    MeterSimulator sim{MeterIdentity{1, 9600, 0}};
};

TEST_F(CliTrace, ALinePerExchangeAndStdoutUnchanged) {
    const struct {
        const char* name;
        Args args;
        const char* summary;  // in every reply that was found
    } rows[] = {
        {"read", {"read"}, "data of "},
        {"read json", {"read", "--format", "json"}, "data of "},
        {"regs", {"regs", "0x0300", "19"}, "data of 19 register(s)"},
        {"scan of three addresses, one meter", {"scan", "--from", "1", "--to", "3"}, "data of 1"},
        {"an address nobody has, read twice", {"read", "--address", "9", "--timeout", "100"}, ""},
        {"check", {"check", "--samples", "2"}, "data of "},
        {"diagnose", {"diagnose"}, "data of "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun plain = Meterctl(On(row.args));
        // The plain run has already sent its own requests. Reading the count between the runs
        // leaves only the traced run's requests in the difference.
        const int before = Heard();
        const CliRun traced = Meterctl(On(With(row.args, {"--trace"})));
        const int exchanges = Heard() - before;
        EXPECT_EQ(traced.status, plain.status);
        // Byte for byte, but for the latency diagnose measures.
        const std::regex latency("answers after \\d+ ms");
        // The measured time can differ between two runs, so "answers after 12 ms" and "answers
        // after 9 ms" both become "answers after N ms" before the comparison.
        EXPECT_EQ(std::regex_replace(traced.out, latency, "answers after N ms"),
                  std::regex_replace(plain.out, latency, "answers after N ms"));
        const Stderr err = Split(traced.err, "trace ");
        EXPECT_EQ(err.rest, plain.err) << "meterctl's own messages";
        // Without this the loop over the trace could pass by having no lines to check.
        ASSERT_GT(exchanges, 0);
        // Requests nobody answers count too: the simulator hears them, and each needs its own
        // trace line.
        EXPECT_EQ(static_cast<int>(err.trace.size()), exchanges) << traced.err;
        int found = 0;
        for (const std::string& line : err.trace) {
            EXPECT_TRUE(std::regex_match(line, kTraceLine)) << line;
            // No fault is set on this simulator, so a reply starts at the first received byte. Any
            // other line has to say that there was no reply.
            if (line.find("; reply found at offset 0") != std::string::npos) {
                ++found;
                EXPECT_NE(line.find(", round trip "), std::string::npos) << line;
                // An empty summary would match any line, but the row that has one asks address 9
                // while the only meter is at 1, so its lines take the other branch.
                EXPECT_NE(line.find(row.summary), std::string::npos) << line;
            } else {
                EXPECT_NE(line.find("; no reply"), std::string::npos) << line;
            }
        }
        // One answer is enough for success: the scan finds one meter among three addresses and
        // still exits with 0, while the row for address 9 has no answer and must exit with
        // something else.
        EXPECT_EQ(found > 0, plain.status == 0);
    }
}

TEST_F(CliTrace, JsonlParsesWithTheKeys) {
    const CliRun plain = Meterctl(On({"read", "--format", "csv"}));
    const CliRun traced = Meterctl(On({"read", "--format", "csv", "--trace-format", "jsonl"}));
    ASSERT_EQ(traced.status, 0) << traced.err;
    EXPECT_EQ(traced.out, plain.out);
    // A JSON object opens with a brace, which is enough to tell trace lines from meterctl's own
    // messages.
    const Stderr err = Split(traced.err, "{");
    EXPECT_EQ(err.rest, plain.err);
    ASSERT_EQ(err.trace.size(), 2u) << traced.err << "the settings and the measurement block";
    // In the order of the exchanges: the settings come first, then the measurements.
    const char* const blocks[] = {"address 1: read 0x0300, 19 registers",
                                  "address 1: read 0x0000, 41 registers"};
    for (std::size_t i = 0; i < err.trace.size(); ++i) {
        const format::JsonRead read = format::ReadJson(err.trace[i]);
        // Fatal, because the next line dereferences the parsed value.
        ASSERT_TRUE(read.value) << read.error << ": " << err.trace[i];
        const format::JsonValue& json = *read.value;
        for (const char* key :
             {"seq", "time", "duration_ms", "discarded", "sent", "request", "received", "reply",
              "round_trip_ms", "found", "ok", "reason", "reason_text"}) {
            EXPECT_NE(json.Find(key), nullptr) << key;
        }
        EXPECT_EQ(json.Find("request")->text, blocks[i]);
        EXPECT_TRUE(json.Find("ok")->boolean);
        EXPECT_EQ(json.Find("found")->Integer(), 0);
        EXPECT_EQ(json.Find("reason")->text, "");
        EXPECT_EQ(json.Find("round_trip_ms")->type, format::JsonValue::Type::Number);
        // The round trip is one part of the exchange, so it cannot exceed the duration of the
        // whole.
        EXPECT_LE(*json.Find("round_trip_ms")->Integer(), *json.Find("duration_ms")->Integer());
        // Date and time with milliseconds and a numeric offset from UTC such as +02:00; a bare Z
        // would not match.
        EXPECT_TRUE(
            std::regex_match(json.Find("time")->text,
                             std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d)")))
            << json.Find("time")->text;
    }
}

TEST_F(CliTrace, AnUnknownTraceFormatIsBadUsage) {
    const CliRun run = Meterctl(On({"read", "--trace-format", "xml"}));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--trace-format takes text or jsonl, not 'xml'"), std::string::npos)
        << run.err;
}

// Through a gateway the trace shows the RTU frames the core exchanges, in both framings.
TEST(CliTraceGateway, BothFramings) {
    // The empty list starts the gateway in its default framing, the other adds --mbap. Everything
    // after that is the same for both.
    for (const Args& framing : {Args{}, Args{"--mbap"}}) {
        Metersim gateway(With({"--tcp", "0"}, framing));
        // The first line the process prints is handed to --port unchanged, so the test needs no
        // port number of its own.
        const std::string url = gateway.FirstLine();
        ASSERT_FALSE(url.empty());
        SCOPED_TRACE(url);
        const Args args{"regs", "0x0300", "19", "--port", url};
        const CliRun plain = Meterctl(args);
        const CliRun traced = Meterctl(With(args, {"--trace"}));
        ASSERT_EQ(plain.status, 0) << plain.err;
        EXPECT_EQ(traced.status, 0);
        EXPECT_EQ(traced.out, plain.out);
        const Stderr err = Split(traced.err, "trace ");
        ASSERT_EQ(err.trace.size(), 1u) << traced.err;
        EXPECT_TRUE(std::regex_match(err.trace[0], kTraceLine)) << err.trace[0];
        // The request reads as address 01, function 03, start 0300, count 0013 (19 registers) and
        // the CRC 04 43. The reply is 3 bytes of header, 19 * 2 = 38 of data and 2 of CRC, 43 in
        // all. Modbus TCP's own framing carries no CRC, so seeing one under --mbap shows that the
        // trace works on RTU frames.
        EXPECT_NE(err.trace[0].find("sent 8 bytes [01 03 03 00 00 13 04 43] address 1: read "
                                    "0x0300, 19 registers; received 43 bytes, round trip "),
                  std::string::npos)
            << err.trace[0];
        EXPECT_NE(err.trace[0].find("address 1: data of 19 register(s); reply found at offset 0"),
                  std::string::npos)
            << err.trace[0];
    }
}

}  // namespace
