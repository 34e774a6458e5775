// SPDX-License-Identifier: GPL-3.0-or-later
// check: the wiring check on the median of a few readings.

#include <chrono>
#include <thread>
#include <vector>

#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/WiringReportText.h"
#include "meter/MedianReading.h"
#include "meter/MeterMap.h"
#include "meter/WiringCheck.h"

namespace cli {

namespace {

// Between two readings: the meter's values move on, and one odd reading is outvoted.
constexpr auto kSamplePause = std::chrono::milliseconds(200);

}  // namespace

int RunCheck(const CliOptions& o, MeterSession& session) {
    std::vector<meter::Reading> readings;
    int failed = 0;
    for (int n = 0; n < o.samples; ++n) {
        if (n > 0) {
            std::this_thread::sleep_for(kSamplePause);
        }
        const ExchangeOutcome settings = ReadSettings(session, o, o.address, o.Retries());
        const ExchangeOutcome values =
            settings.ok ? session.Read(o.address, meter::kMeasureBlock, meter::kMeasureRegisters,
                                       o.Timeout(), o.Retries())
                        : settings;
        if (!values.ok) {
            // A port error ends the run; a lost reading is outvoted by the others.
            if (values.portError || (readings.empty() && n + 1 == o.samples)) {
                return ReportFailure(session, o.address,
                                     settings.ok ? "the measurement read" : "the settings read",
                                     values);
            }
            ++failed;
            continue;
        }
        readings.push_back(meter::BuildReading(meter::ParseSettingsBlock(settings.Data()),
                                               values.Data(), meter::kPowerScaleAfterSettingsRead));
    }
    if (failed > 0) {
        Note(std::to_string(failed) + " of " + std::to_string(o.samples) +
             " readings failed; checked the median of the others");
    }
    const std::optional<meter::Reading> median = meter::MedianReading(readings);
    const meter::WiringReport report = meter::CheckWiring(*median);
    Out(FormatWiringReport(report, static_cast<int>(readings.size()), o.format));
    return report.Worst() == meter::Verdict::Fault ? kExitWiringFault : kExitOk;
}

}  // namespace cli
