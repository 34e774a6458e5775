// SPDX-License-Identifier: GPL-3.0-or-later
// watch: one record per poll, each written whole with a single write, until Ctrl-C or --count;
// several meters in turn, a failing one backed off and at most one of those a round.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "cli/commands/CommandSupport.h"
#include "cli/commands/Commands.h"
#include "cli/session/MeterReading.h"
#include "cli/session/PollRota.h"
#include "cli/session/StopSignal.h"
#include "cli/sinks/LiveTable.h"
#include "cli/sinks/RecordFile.h"
#include "cli/sinks/WatchSink.h"
#include "cli/texts/CliText.h"
#include "core/FailureReason.h"
#include "format/Time.h"
#include "meter/MeterMap.h"

namespace cli {

namespace {

using std::chrono::steady_clock;

// Both blocks, as a window tick reads them; `silent` when nothing at all came.
WatchPoll PollOnce(const CliOptions& o, MeterSession& session, std::uint8_t address, int retries,
                   bool* silent) {
    const ExchangeOutcome settings = ReadSettings(session, o, address, retries);
    ExchangeOutcome values;
    if (settings.ok) {
        values = session.Read(address, meter::kMeasureBlock, meter::kMeasureRegisters, o.Timeout(),
                              retries);
    }
    *silent = !settings.ok && settings.verdict.reason == FailureReason::NoReply;
    WatchPoll poll = JudgeWatchPoll(settings, values);
    poll.address = address;
    return poll;
}

PollRota::Outcome OutcomeOf(const WatchPoll& poll, bool silent) {
    if (poll.reading) {
        return PollRota::Outcome::Answered;
    }
    if (poll.portError) {
        return PollRota::Outcome::LineFailed;
    }
    return silent ? PollRota::Outcome::Silent : PollRota::Outcome::Failed;
}

// Reopens the same device once a second until it is back or the user stops.
bool Reopen(MeterSession& session, const std::function<void(const std::string&)>& say) {
    const std::string device = session.Device();
    const int baud = session.Baud();
    const int parity = session.Parity();
    session.Close();
    while (!StopAsked()) {
        SleepUntil(steady_clock::now() + std::chrono::seconds(1));
        if (!StopAsked() && !session.Open(device, baud, parity)) {
            say(device + " is back");
            return true;
        }
    }
    return false;
}

// "12 polls, 3 failed (25.0%)"
std::string Tally(long long polls, long long failures) {
    const double share =
        polls > 0 ? 100.0 * static_cast<double>(failures) / static_cast<double>(polls) : 0.0;
    char text[96];
    std::snprintf(text, sizeof text, "%lld poll%s, %lld failed (%.1f%%)", polls,
                  polls == 1 ? "" : "s", failures, share);
    return text;
}

}  // namespace

int RunWatch(const CliOptions& o, MeterSession& session) {
    std::string sinkError;
    int sinkStatus = kExitUsage;
    const std::vector<std::unique_ptr<WatchSink>> sinks =
        MakeWatchSinks(o, &sinkError, &sinkStatus);
    if (!sinkError.empty()) {
        Note(sinkError);
        return sinkStatus;
    }
    RecordFile records;
    const RecordFile::Opened opened =
        records.Open(o.output, o.format, o.format == OutputFormat::Csv ? WatchCsvHeader() : "");
    if (!opened.notice.empty()) {
        Note(opened.notice);
    }
    if (!opened.ok && opened.error.empty()) {
        return kExitOk;  // stdout's reader went before the header: nobody to poll for
    }
    if (!opened.ok) {
        Note(opened.error);
        return opened.usage ? kExitUsage : kExitFailed;
    }
    const bool several = o.addresses.size() > 1;
    PollRota rota(o.addresses);
    std::vector<std::string> ids;
    for (const std::uint8_t address : o.addresses) {
        ids.push_back(MeterId(session.Device(), address, o.name, several));
    }
    std::unique_ptr<LiveTable> table;
    if (const int fd = LiveTableDescriptor(!o.output.empty()); fd >= 0) {
        table = std::make_unique<LiveTable>(fd, o.addresses);
    }
    const auto say = [&table](const std::string& line) {
        if (table) {
            table->StepAside();
        }
        Note(line);
    };
    CatchStopSignals();
    long long polls = 0;
    bool writeFailed = false;
    bool stopped = false;
    const auto countReached = [&] { return o.count && polls >= *o.count; };
    auto next = steady_clock::now();
    // A round polls each meter whose turn it is once; --interval runs from the start of one
    // round to the start of the next.
    while (!stopped && !StopAsked() && !countReached()) {
        bool reopened = false;
        rota.BeginRound();
        while (!StopAsked() && !countReached()) {
            const std::optional<std::size_t> turn = rota.NextTurn(steady_clock::now());
            if (!turn) {
                break;  // the others wait: no poll, no record
            }
            const std::size_t i = *turn;
            const std::uint8_t address = o.addresses[i];
            const auto when = std::chrono::system_clock::now();
            bool silent = false;
            const WatchPoll poll =
                PollOnce(o, session, address, rota.Retries(i, o.Retries()), &silent);
            rota.Polled(i, OutcomeOf(poll, silent), steady_clock::now());
            ++polls;
            const std::string time = format::LocalIsoTime(when);
            // One meter alone is polled at every turn: no other waits for it.
            const WatchEvent event{ids[i],
                                   address,
                                   when,
                                   time,
                                   &poll,
                                   several ? rota.At(i).backoff : std::chrono::seconds(0),
                                   session.Device()};
            for (const auto& sink : sinks) {
                sink->Polled(event);
            }
            if (table) {
                table->Polled(event);
            }
            std::string error;
            if (!records.Write(WatchRecord(o.format, time, poll), &error)) {
                stopped = true;
                if (!error.empty()) {
                    say(error + "; watch stopped");
                    writeFailed = true;
                }
                break;
            }
            if (poll.portError && !countReached()) {
                say(poll.reason);
                stopped = !Reopen(session, say);
                reopened = true;
                break;
            }
        }
        if (stopped || countReached()) {
            break;
        }
        if (reopened) {
            next = steady_clock::now();
            continue;
        }
        next += std::chrono::milliseconds(o.intervalMs);
        // A slow round delays the next one, no burst to catch up; with every meter backed
        // off, the next round waits for the first of them.
        next = std::max({next, steady_clock::now(), several ? rota.NextDue() : next});
        SleepUntil(next);
    }
    for (const auto& sink : sinks) {
        sink->Finished();
    }
    if (table) {
        table->Finished();
    }
    bool everyMeterAnswered = polls > 0;
    long long failures = 0;
    for (const PollRota::Meter& meter : rota.Meters()) {
        failures += meter.failures;
        everyMeterAnswered =
            everyMeterAnswered && (meter.polls == 0 || meter.polls > meter.failures);
        if (several) {
            Note("address " + std::to_string(meter.address) + ": " +
                 Tally(meter.polls, meter.failures));
        }
    }
    Note((several ? "in all: " : "") + Tally(polls, failures));
    if (writeFailed) {
        return kExitFailed;
    }
    return everyMeterAnswered ? kExitOk : kExitFailed;
}

}  // namespace cli
