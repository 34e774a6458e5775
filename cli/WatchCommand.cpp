// SPDX-License-Identifier: GPL-3.0-or-later
// watch: one record per poll, each written whole with a single write, until Ctrl-C or --count.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "cli/CliText.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/MeterReading.h"
#include "cli/StopSignal.h"
#include "cli/WatchSink.h"
#include "format/Time.h"
#include "meter/MeterMap.h"

namespace cli {

namespace {

using std::chrono::steady_clock;

// The whole record in one write, so a kill leaves whole records only.
bool WriteRecord(int fd, const std::string& record) {
    std::size_t done = 0;
    while (done < record.size()) {
        const ssize_t n = write(fd, record.data() + done, record.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Both blocks, as a window tick reads them.
WatchPoll PollOnce(const CliOptions& o, MeterSession& session) {
    const ExchangeOutcome settings = ReadSettings(session, o, o.address, o.Retries());
    ExchangeOutcome values;
    if (settings.ok) {
        values = session.Read(o.address, meter::kMeasureBlock, meter::kMeasureRegisters,
                              o.Timeout(), o.Retries());
    }
    return JudgeWatchPoll(settings, values);
}

// Reopens the same device once a second until it is back or the user stops.
bool Reopen(MeterSession& session) {
    const std::string device = session.Device();
    const int baud = session.Baud();
    const int parity = session.Parity();
    session.Close();
    while (!StopAsked()) {
        SleepUntil(steady_clock::now() + std::chrono::seconds(1));
        if (!StopAsked() && !session.Open(device, baud, parity)) {
            Note(device + " is back");
            return true;
        }
    }
    return false;
}

}  // namespace

int RunWatch(const CliOptions& o, MeterSession& session) {
    int fd = STDOUT_FILENO;
    bool header = o.format == OutputFormat::Csv;
    if (!o.output.empty()) {
        fd = open(o.output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) {
            Note("cannot write " + o.output + ": " + std::strerror(errno));
            return kExitUsage;
        }
        // Records are appended; a file that already has some keeps its header.
        struct stat st {};
        header = header && fstat(fd, &st) == 0 && st.st_size == 0;
    }
    std::string sinkError;
    const std::vector<std::unique_ptr<WatchSink>> sinks = MakeWatchSinks(o, &sinkError);
    if (!sinkError.empty()) {
        Note(sinkError);
        if (fd != STDOUT_FILENO) {
            close(fd);
        }
        return kExitUsage;
    }
    const std::string meter = MeterId(session.Device(), o.address, o.name, false);
    CatchStopSignals();
    bool writeFailed = header && !WriteRecord(fd, WatchCsvHeader());
    long long polls = 0;
    long long failures = 0;
    auto next = steady_clock::now();
    while (!writeFailed && !StopAsked() && (!o.count || polls < *o.count)) {
        const auto when = std::chrono::system_clock::now();
        const WatchPoll poll = PollOnce(o, session);
        ++polls;
        failures += poll.reading ? 0 : 1;
        const std::string time = format::LocalIsoTime(when);
        const WatchEvent event{meter, o.address, session.Device(), when, time, &poll};
        for (const auto& sink : sinks) {
            sink->Polled(event);
        }
        const std::string record = WatchRecord(o.format, time, poll);
        if (!WriteRecord(fd, record)) {
            Note(std::string("cannot write the record: ") + std::strerror(errno));
            writeFailed = true;
            break;
        }
        if (o.count && polls >= *o.count) {
            break;
        }
        if (poll.portError) {
            Note(poll.reason);
            if (!Reopen(session)) {
                break;
            }
            next = steady_clock::now();
            continue;
        }
        next += std::chrono::milliseconds(o.intervalMs);
        const auto now = steady_clock::now();
        if (next < now) {
            next = now;  // a slow poll delays the next one; no burst to catch up
        }
        SleepUntil(next);
    }
    for (const auto& sink : sinks) {
        sink->Finished();
    }
    if (fd != STDOUT_FILENO) {
        close(fd);
    }
    const double share =
        polls > 0 ? 100.0 * static_cast<double>(failures) / static_cast<double>(polls) : 0.0;
    char summary[128];
    std::snprintf(summary, sizeof summary, "%lld polls, %lld failed (%.1f%%)", polls, failures,
                  share);
    Note(summary);
    if (writeFailed) {
        return kExitFailed;
    }
    return polls > failures ? kExitOk : kExitFailed;
}

}  // namespace cli
