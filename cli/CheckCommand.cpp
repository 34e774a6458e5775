// SPDX-License-Identifier: GPL-3.0-or-later
// check: the wiring check on the median of a few readings.

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/SeveralMeters.h"
#include "cli/WiringReportText.h"
#include "meter/MedianReading.h"
#include "meter/MeterMap.h"
#include "meter/WiringCheck.h"

namespace cli {

namespace {

// Between two readings: the meter's values move on, and one odd reading is outvoted.
constexpr auto kSamplePause = std::chrono::milliseconds(200);

struct MeterCheck {
    int status = kExitOk;
    std::string text;        // the report in the options' form
    ExchangeOutcome failed;  // when no reading came: the last read that failed
};

// The check of the meter at `address`; a failure is reported on stderr.
MeterCheck CheckMeter(const CliOptions& o, MeterSession& session, std::uint8_t address) {
    MeterCheck check;
    std::vector<meter::Reading> readings;
    int failed = 0;
    for (int n = 0; n < o.samples; ++n) {
        if (n > 0) {
            std::this_thread::sleep_for(kSamplePause);
        }
        const ExchangeOutcome settings = ReadSettings(session, o, address, o.Retries());
        const ExchangeOutcome values =
            settings.ok ? session.Read(address, meter::kMeasureBlock, meter::kMeasureRegisters,
                                       o.Timeout(), o.Retries())
                        : settings;
        if (!values.ok) {
            // A port error ends the run; a lost reading is outvoted by the others.
            if (values.portError || (readings.empty() && n + 1 == o.samples)) {
                check.failed = values;
                check.status = ReportFailure(
                    session, address, settings.ok ? "the measurement read" : "the settings read",
                    values);
                return check;
            }
            ++failed;
            continue;
        }
        readings.push_back(meter::BuildReading(meter::ParseSettingsBlock(settings.Data()),
                                               values.Data(), meter::kPowerScaleAfterSettingsRead));
    }
    if (failed > 0) {
        Note((o.addresses.size() > 1 ? "meter " + std::to_string(address) + ": " : "") +
             std::to_string(failed) + " of " + std::to_string(o.samples) +
             " readings failed; checked the median of the others");
    }
    const std::optional<meter::Reading> median = meter::MedianReading(readings);
    const meter::WiringReport report = meter::CheckWiring(*median);
    check.text = FormatWiringReport(report, static_cast<int>(readings.size()), o.format);
    check.status = report.Worst() == meter::Verdict::Fault ? kExitWiringFault : kExitOk;
    return check;
}

}  // namespace

int RunCheck(const CliOptions& o, MeterSession& session) {
    const bool several = o.addresses.size() > 1;
    const bool array = several && o.format == OutputFormat::Json;
    JsonArrayOut objects;
    int worst = kExitOk;
    for (const std::uint8_t address : o.addresses) {
        if (several && o.format == OutputFormat::Table) {
            Out(std::string(address == o.addresses.front() ? "" : "\n") +
                MeterHeading(session, address));
        }
        const MeterCheck check = CheckMeter(o, session, address);
        if (array) {
            objects.Add(check.text.empty() ? FailedMeterJson(address, check.failed)
                                           : WithAddress(address, check.text));
        } else {
            Out(check.text);
        }
        worst = WorseStatus(worst, check.status);
        if (check.status == kExitPort) {
            break;  // the line is gone for every meter
        }
    }
    if (array) {
        objects.End();
    }
    return worst;
}

}  // namespace cli
