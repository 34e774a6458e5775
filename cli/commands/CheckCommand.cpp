// SPDX-License-Identifier: GPL-3.0-or-later
// check: the wiring check on the median of a few readings.

#include <cstdint>
#include <string>
#include <vector>

#include "cli/commands/CommandSupport.h"
#include "cli/commands/Commands.h"
#include "cli/session/MeterSamples.h"
#include "cli/session/SeveralMeters.h"
#include "cli/texts/WiringReportText.h"
#include "meter/MedianReading.h"
#include "meter/WiringCheck.h"

namespace cli {

namespace {

struct MeterCheck {
    int status = kExitOk;
    std::string text;        // the report in the options' form
    ExchangeOutcome failed;  // when no reading came: the last read that failed
};

// The check of the meter at `address`; a failure is reported on stderr.
MeterCheck CheckMeter(const CliOptions& o, MeterSession& session, std::uint8_t address) {
    MeterCheck check;
    const MeterSamples samples = TakeSamples(o, session, address);
    if (samples.stop) {
        check.failed = samples.stopped;
        check.status = *samples.stop;
        return check;
    }
    NoteFailedSamples(samples, o, address);
    const meter::WiringReport report = CheckSamples(o, samples.readings);
    check.text = FormatWiringReport(report, static_cast<int>(samples.readings.size()), o.format);
    check.status = report.Worst() == meter::Verdict::Fault ? kExitWiringFault : kExitOk;
    return check;
}

}  // namespace

meter::WiringReport CheckSamples(const CliOptions& o, const std::vector<meter::Reading>& readings) {
    const std::optional<meter::Reading> median = meter::MedianReading(readings);
    return median ? meter::CheckWiring(*median, WiringSettingsOf(o)) : meter::WiringReport{};
}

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
