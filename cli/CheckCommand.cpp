// SPDX-License-Identifier: GPL-3.0-or-later
// check: the wiring check on the median of a few readings.

#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/MeterSamples.h"
#include "cli/WiringReportText.h"
#include "meter/MedianReading.h"
#include "meter/WiringCheck.h"

namespace cli {

int RunCheck(const CliOptions& o, MeterSession& session) {
    const MeterSamples samples = TakeSamples(o, session);
    if (samples.stop) {
        return *samples.stop;
    }
    NoteFailedSamples(samples, o);
    const std::optional<meter::Reading> median = meter::MedianReading(samples.readings);
    const meter::WiringReport report = meter::CheckWiring(*median);
    Out(FormatWiringReport(report, static_cast<int>(samples.readings.size()), o.format));
    return report.Worst() == meter::Verdict::Fault ? kExitWiringFault : kExitOk;
}

}  // namespace cli
