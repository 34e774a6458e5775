// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl's handling of what comes back: a settings read and a measurement read through its
// session on the fake line, every reply made by the input, then the reading in each output
// form. A read is ok only with a whole reply from the meter; the table, JSON and CSV forms
// stay well formed whatever the bytes decoded to.
// Input: retries (0..3), timeout (16 bits, ms), baud index; then for each request the
// session sends, an arrival count (low two bits) and that many arrivals: a delay (16 bits,
// ms after the send) and a chunk.

#include <string>

#include "cli/session/MeterReading.h"
#include "cli/session/MeterSession.h"
#include "fuzz/FuzzSeeds.h"
#include "meter/MeterMap.h"
#include "sim/MeterModel.h"
#include "tests/support/FakeSerialBackend.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/WorkedFrames.h"

using namespace cli;

namespace {

constexpr int kBauds[] = {1200, 2400, 4800, 9600, 19200};

// Fields of one CSV line, quotes honoured; -1 when a quote is left open.
int CsvFields(const std::string& line) {
    int fields = 1;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            ++fields;
        }
    }
    return quoted ? -1 : fields;
}

// Braces and brackets outside strings close in order.
bool JsonBalanced(const std::string& text) {
    std::string open;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            open += c;
        } else if (c == '}' || c == ']') {
            if (open.empty() || open.back() != (c == '}' ? '{' : '[')) {
                return false;
            }
            open.pop_back();
        }
    }
    return open.empty() && !inString;
}

void CheckRead(const ExchangeOutcome& outcome, std::uint16_t registers, int retries) {
    FUZZ_CHECK(outcome.attempts >= 1 && outcome.attempts <= retries + 1);
    if (outcome.ok) {
        const auto n = static_cast<std::int16_t>(outcome.reply.size());
        FUZZ_CHECK(n == ReadReplyLength(registers));
        FUZZ_CHECK(FindResponse(outcome.reply.data(), n, kFnReadHolding, 1, n) == 0);
    } else {
        FUZZ_CHECK(outcome.verdict.reason != FailureReason::None);
    }
}

std::vector<FuzzBytes> Seeds() {
    MeterModel meter;
    meter.Advance(900.0);
    auto answer = [&meter](const char* name) {
        const FuzzBytes request = WorkedBytes(name);
        return *meter.Handle(request.data(), request.size());
    };
    const FuzzBytes system = answer("poll system block");
    const FuzzBytes measure = answer("poll measurement block");
    FuzzWriter whole;
    whole.Byte(1).Word(1000).Byte(3);
    whole.Byte(1).Word(30).Chunk(system).Byte(1).Word(100).Chunk(measure);
    FuzzWriter retried;  // silence, then an echo and the reply; a cut measurement reply
    retried.Byte(1).Word(200).Byte(3).Byte(0);
    retried.Byte(2).Word(5).Chunk(WorkedBytes("poll system block")).Word(30).Chunk(system);
    retried.Byte(2).Word(30).Chunk(FuzzBytes(measure.begin(), measure.begin() + 40));
    retried.Word(400).Chunk(FuzzBytes(measure.begin() + 40, measure.end()));
    FuzzWriter refused;
    refused.Byte(0).Word(100).Byte(0).Byte(1).Word(20).Chunk(WithCrc({0x01, 0x83, 0x02}));
    return {whole.Bytes(), retried.Bytes(), refused.Bytes()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIfAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzReader in(data, size);
    const int retries = in.Byte() % 4;
    const std::uint32_t timeoutMs = 1 + in.Word() % 2000;
    const int baud = kBauds[in.Byte() % std::size(kBauds)];

    VirtualClock clock;
    FakeSerialBackend line(clock);
    line.SetResponder([&in](const std::vector<std::uint8_t>&, const LineSettings&) {
        std::vector<FakeSerialBackend::Arrival> arrivals(in.Byte() & 3);
        for (FakeSerialBackend::Arrival& arrival : arrivals) {
            arrival.delayMs = in.Word();
            arrival.bytes = in.Chunk();
        }
        return arrivals;
    });
    MeterSession session(line, clock);
    FUZZ_CHECK(!session.Open("/dev/ttyFAKE", baud, 0).has_value());

    const ExchangeOutcome settings =
        session.Read(1, meter::kSystemBlock, meter::kSystemRegisters, timeoutMs, retries);
    CheckRead(settings, meter::kSystemRegisters, retries);
    const ExchangeOutcome measures =
        session.Read(1, meter::kMeasureBlock, meter::kMeasureRegisters, timeoutMs, retries);
    CheckRead(measures, meter::kMeasureRegisters, retries);
    // A record for every poll, failed or not, under the same header.
    const WatchPoll poll = JudgeWatchPoll(settings, measures);
    FUZZ_CHECK(JsonBalanced(WatchRecord(OutputFormat::Jsonl, "t", poll)));
    const std::string record = WatchRecord(OutputFormat::Csv, "t", poll);
    FUZZ_CHECK(CsvFields(record.substr(0, record.size() - 1)) ==
               CsvFields(WatchCsvHeader().substr(0, WatchCsvHeader().size() - 1)));
    if (!settings.ok || !measures.ok) {
        return 0;
    }
    const meter::Reading reading =
        meter::BuildReading(meter::ParseSettingsBlock(settings.Data()), measures.Data(),
                            meter::kPowerScaleAfterSettingsRead);
    FUZZ_CHECK(reading.quantities.size() == 34);
    FUZZ_CHECK(!FormatReading(reading, OutputFormat::Table).empty());
    FUZZ_CHECK(JsonBalanced(FormatReading(reading, OutputFormat::Json)));

    const std::string csv = FormatReading(reading, OutputFormat::Csv);
    const std::size_t end = csv.find('\n');
    FUZZ_CHECK(end != std::string::npos && csv.size() > end + 1 && csv.back() == '\n');
    const int columns = CsvFields(csv.substr(0, end));
    FUZZ_CHECK(columns > 0 && CsvFields(csv.substr(end + 1, csv.size() - end - 2)) == columns);
    return 0;
}
