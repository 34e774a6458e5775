// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl check judges the median of its samples, not the last one: on the fake line, a CT
// reversed from the n-th of five measurement reads on is outvoted while fewer than three show
// it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/commands/Commands.h"
#include "cli/options/CliOptions.h"
#include "cli/session/MeterSession.h"
#include "meter/MeterMap.h"
#include "sim/MeterModel.h"
#include "sim/WiringFaults.h"
#include "tests/support/FakeSerialBackend.h"
#include "tests/support/MeterLine.h"
#include "tests/support/VirtualClock.h"

namespace {

TEST(CliCheckMedian, AFaultInTheLastSamplesAloneIsOutvoted) {
    const struct {
        int faultyFrom;  // the measurement read (0..4) the fault starts at
        int status;
        const char* worst;
    } rows[] = {
        {4, 0, "ok"},     // only the last of five
        {3, 0, "ok"},     // the last two
        {2, 4, "fault"},  // three of five: the median's
        {0, 4, "fault"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.faultyFrom);
        VirtualClock clock;
        FakeSerialBackend backend{clock};
        MeterModel meter;
        const FakeSerialBackend::Responder answer = MeterResponder(meter);
        int measureReads = 0;
        backend.SetResponder([&](const std::vector<std::uint8_t>& frame, const LineSettings& host) {
            const bool measure = frame.size() >= 4 && frame[1] == 0x03 &&
                                 ((frame[2] << 8) | frame[3]) == meter::kMeasureBlock;
            if (measure && measureReads++ == row.faultyFrom) {
                WiringFaults faults;
                AddWiringFault("ctreversed:B", &faults);
                meter.SetWiringFaults(faults);
            }
            return answer(frame, host);
        });
        cli::MeterSession session{backend, clock};
        ASSERT_FALSE(session.Open("/dev/ttyFAKE", 9600, 0).has_value());
        const cli::ParseOutcome parsed = cli::ParseCommandLine({"check", "--format", "json"});
        ASSERT_EQ(parsed.kind, cli::ParseOutcome::Kind::Run) << parsed.error;
        ASSERT_EQ(parsed.options.samples, 5);
        testing::internal::CaptureStdout();
        const int status = cli::RunCheck(parsed.options, session);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(measureReads, 5);
        EXPECT_EQ(status, row.status) << out;
        EXPECT_NE(out.find(std::string("\"worst\": \"") + row.worst + "\""), std::string::npos)
            << out;
    }
}

}  // namespace
