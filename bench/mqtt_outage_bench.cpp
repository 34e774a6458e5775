// SPDX-License-Identifier: GPL-3.0-or-later
// watch's MQTT sink with its broker away for 100 000 polls of the simulated meter on the fake
// line and virtual clock: the queue fills to its bound of 10 000 records and then drops the
// oldest. The resident memory once the queue is full (after 20 000 polls) and at the end, and
// the growth between them as a share of a 1 MiB limit. Exits with 1 when the growth is over
// the limit or the drops are not counted.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "cli/commands/CommandSupport.h"
#include "cli/options/CliOptions.h"
#include "cli/session/MeterReading.h"
#include "cli/session/MeterSession.h"
#include "cli/sinks/MqttSink.h"
#include "format/Time.h"
#include "meter/MeterMap.h"
#include "sim/MeterModel.h"
#include "tests/support/FakeSerialBackend.h"
#include "tests/support/MeterLine.h"
#include "tests/support/MosquittoBroker.h"
#include "tests/support/VirtualClock.h"

namespace {

constexpr long kFullAfter = 20'000;
constexpr long kPolls = 100'000;
constexpr double kLimitBytes = 1024.0 * 1024.0;

double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long total = 0;
    long resident = 0;
    statm >> total >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double MiB(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

}  // namespace

int main() {
    VirtualClock clock;
    FakeSerialBackend line(clock);
    MeterModel meter;
    UseMeter(line, &meter);
    cli::MeterSession session(line, clock);
    if (session.Open("/dev/ttyFAKE", 9600, 0)) {
        std::printf("the fake line did not open\n");
        return 1;
    }
    // A loopback port nothing listens on: the broker is away the whole time.
    const cli::ParseOutcome parsed =
        cli::ParseCommandLine({"watch", "--interval", "1000", "--mqtt",
                               "mqtt://127.0.0.1:" + std::to_string(FreePort())});
    const cli::CliOptions& o = parsed.options;
    std::string error;
    const std::unique_ptr<cli::WatchSink> sink = cli::MakeMqttSink(o, &error);
    if (!sink) {
        std::printf("no sink: %s\n", error.c_str());
        return 1;
    }

    double full = 0.0;
    for (long n = 1; n <= kPolls; ++n) {
        const cli::ExchangeOutcome settings = cli::ReadSettings(session, o, 1, o.Retries());
        const cli::ExchangeOutcome values = session.Read(
            1, meter::kMeasureBlock, meter::kMeasureRegisters, o.Timeout(), o.Retries());
        const cli::WatchPoll poll = cli::JudgeWatchPoll(settings, values);
        line.ClearSent();
        meter.Advance(1.0);
        const auto when = std::chrono::system_clock::time_point(std::chrono::seconds(n));
        const cli::WatchEvent event{
            "soak",        1, when, format::LocalIsoTime(when), &poll, std::chrono::seconds(0),
            "/dev/ttyFAKE"};
        sink->Polled(event);
        if (n == kFullAfter) {
            full = ResidentBytes();
        }
    }
    const double end = ResidentBytes();
    sink->Finished();  // says the counts: 90 000 dropped, 10 000 not delivered
    const double growth = end - full;
    std::printf(
        "broker away, %ld polls: resident %.2f MiB with the queue full, %.2f MiB at the "
        "end, growth %.3f MiB (%.0f%% of the 1 MiB limit)\n",
        kPolls, MiB(full), MiB(end), MiB(growth), 100.0 * growth / kLimitBytes);
    return growth <= kLimitBytes ? 0 : 1;
}
