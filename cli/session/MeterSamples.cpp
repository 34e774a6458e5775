// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/session/MeterSamples.h"

#include <string>
#include <thread>

#include "cli/commands/CommandSupport.h"
#include "meter/MeterMap.h"

namespace cli {

namespace {

// Between two readings: the meter's values move on, and one odd reading is outvoted.
constexpr auto kSamplePause = std::chrono::milliseconds(200);

}  // namespace

MeterSamples TakeSamples(const CliOptions& o, MeterSession& session, std::uint8_t address) {
    MeterSamples samples;
    for (int n = 0; n < o.samples; ++n) {
        if (n > 0) {
            std::this_thread::sleep_for(kSamplePause);
        }
        ++samples.polls;
        const ExchangeOutcome settings = ReadSettings(session, o, address, o.Retries());
        const ExchangeOutcome values =
            settings.ok ? session.Read(address, meter::kMeasureBlock, meter::kMeasureRegisters,
                                       o.Timeout(), o.Retries())
                        : settings;
        if (!values.ok) {
            ++samples.failed;
            // A port error ends the run; a lost reading is outvoted by the others.
            if (values.portError || (samples.readings.empty() && n + 1 == o.samples)) {
                samples.stopped = values;
                samples.stop = ReportFailure(
                    session, address, settings.ok ? "the measurement read" : "the settings read",
                    values);
                return samples;
            }
            continue;
        }
        samples.readings.push_back(meter::BuildReading(meter::ParseSettingsBlock(settings.Data()),
                                                       values.Data(),
                                                       meter::kPowerScaleAfterSettingsRead));
        samples.lastReadAt = std::chrono::system_clock::now();
    }
    return samples;
}

void NoteFailedSamples(const MeterSamples& samples, const CliOptions& o, std::uint8_t address) {
    if (samples.failed > 0) {
        Note((o.addresses.size() > 1 ? "meter " + std::to_string(address) + ": " : "") +
             std::to_string(samples.failed) + " of " + std::to_string(o.samples) +
             " readings failed; checked the median of the others");
    }
}

}  // namespace cli
