// SPDX-License-Identifier: GPL-3.0-or-later
// scan: the one-register probe of the settings block at every address and line setting asked,
// the likely places first, then the line settings commonest first (core/LineSweep.h).

#include <unistd.h>

#include <cstdio>

#include "cli/commands/CommandSupport.h"
#include "cli/commands/Commands.h"
#include "cli/commands/ScanProbes.h"
#include "cli/session/StopSignal.h"
#include "cli/sinks/OutputRows.h"
#include "cli/texts/CliText.h"
#include "core/Journal.h"
#include "core/JournalPlaces.h"
#include "core/JournalReader.h"
#include "core/LineSweep.h"
#include "core/ReadingFields.h"
#include "link/NetworkPort.h"
#include "meter/MeterMap.h"
#include "words/PortWords.h"
#include "words/ReasonWords.h"

namespace cli {

namespace {

struct FoundMeter {
    int address;
    LineSetting line;
    ReplyVerdict verdict;  // None for a reply, Exception for an exception reply
};

// "0:42", "5:08", "1:02:03".
std::string DurationText(std::uint64_t ms) {
    const std::uint64_t seconds = (ms + 999) / 1000;
    char text[32];
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                      static_cast<unsigned long long>(seconds / 3600),
                      static_cast<unsigned long long>(seconds / 60 % 60),
                      static_cast<unsigned long long>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%llu:%02llu",
                      static_cast<unsigned long long>(seconds / 60),
                      static_cast<unsigned long long>(seconds % 60));
    }
    return text;
}

// Progress on stderr after every probe: a bar redrawn in place on a terminal (under 80
// columns), a line each elsewhere; the time left is that of the probes still to do, were
// none of them answered.
class Progress {
public:
    Progress(const SweepPlan& plan, bool gateway)
        : m_plan(plan), m_gateway(gateway), m_bar(isatty(STDERR_FILENO) != 0) {}

    // Before the first probe at a line setting: the likely places (address 1, the journal's)
    // one at a time, then the sweep of a whole line.
    void Line(const LineSetting& line, bool sweep, int from, int to) {
        m_line = m_gateway ? std::string("(gateway)") : LineText(line.baud, line.parity);
        if (!m_bar && sweep) {
            Note("scanning addresses " + std::to_string(from) + ".." + std::to_string(to) +
                 (m_gateway ? " " : " at ") + m_line);
        }
    }
    void Found(const FoundMeter& meter) {
        ++m_found;
        if (!m_bar) {
            Note("meter " + std::to_string(meter.address) + " answers " + (m_gateway ? "" : "at ") +
                 m_line);
        }
    }
    // After probe `index` of the plan.
    void Step(std::size_t index, int address) {
        const std::string left = DurationText(m_plan.MsFrom(index + 1)) + " left";
        if (!m_bar) {
            Note(m_line + "  address " + std::to_string(address) + "  " + left);
            return;
        }
        constexpr std::size_t kWidth = 20;
        const std::size_t total = m_plan.ProbeCount();
        const std::size_t done = index + 1;
        std::string bar(done * kWidth / total, '#');
        bar.resize(kWidth, '.');
        char text[128];
        const int n = std::snprintf(
            text, sizeof text, "\r[%s] %3zu%%  %s  address %3d  found %d  %s ", bar.c_str(),
            done * 100 / total, m_line.c_str(), address, m_found, left.c_str());
        // A shorter line than the last one is padded over what it leaves.
        const int width = n > 1 ? n - 1 : 0;
        std::fprintf(stderr, "%s%*s", text, std::max(m_width - width, 0), "");
        m_width = std::max(m_width, width);
        std::fflush(stderr);
    }
    void Done() {
        if (m_bar && m_width > 0) {
            std::fprintf(stderr, "\r%*s\r", m_width, "");
            std::fflush(stderr);
        }
    }

private:
    const SweepPlan& m_plan;
    bool m_gateway;
    bool m_bar;
    int m_found = 0;
    int m_width = 0;
    std::string m_line;
};

// Through a gateway the meter's line settings are the gateway's, not ours to name.
Rows FoundRows(const std::vector<FoundMeter>& found, bool gateway) {
    Rows rows{{"address", "baud", "parity", "answer"}, {}};
    for (const FoundMeter& meter : found) {
        rows.rows.push_back(
            {{std::to_string(meter.address), true},
             {gateway ? "" : std::to_string(meter.line.baud), true},
             {gateway ? "" : ParityName(meter.line.parity), false},
             {meter.verdict.reason == FailureReason::None ? "reply" : ReasonWords(meter.verdict),
              false}});
    }
    return rows;
}

// "addresses 1..247 at 15 line settings (address 1 at each first, 2 places the journal
// names): 3705 probes, at most 5:09".
std::string PlanText(const SweepPlan& plan, int from, int to, bool gateway, bool shortWait,
                     std::size_t journalPlaces, std::uint32_t timeoutMs) {
    std::string text = "addresses " + std::to_string(from) + ".." + std::to_string(to);
    if (gateway) {
        text += " (gateway: addresses only, the line settings are the gateway's; " +
                std::to_string(timeoutMs) + " ms a probe, --timeout to change it)";
    } else {
        const std::size_t lines = plan.Lines().size();
        text += " at " + std::to_string(lines) + (lines == 1 ? " line setting" : " line settings");
    }
    if (plan.LikelyCount() > 0) {
        std::string first = from <= kFactoryAddress && to >= kFactoryAddress
                                ? (plan.Lines().size() > 1 ? "address 1 at each first" : "")
                                : "";
        if (journalPlaces > 0) {
            first += (first.empty() ? "" : ", then ") + std::to_string(journalPlaces) +
                     (journalPlaces == 1 ? " place" : " places") + " the journal names";
        }
        if (!first.empty()) {
            text += " (" + first + ")";
        }
    }
    return text + ": " + std::to_string(plan.ProbeCount()) + " probes, at most " +
           DurationText(plan.MsFrom(0)) +
           (shortWait ? " (the sweep's probes at a short wait, less)" : "");
}

std::uint32_t ScanTimeout(const CliOptions& o, bool gateway) {
    return gateway ? o.timeoutMs.value_or(kGatewayProbeWaitMs) : o.Timeout();
}

}  // namespace

int RunScan(const CliOptions& o, MeterSession& session) {
    const bool gateway = IsNetworkPortName(session.Device());
    const std::uint32_t timeout = ScanTimeout(o, gateway);
    const LineSetting current{session.Baud(), session.Parity()};
    std::vector<LineSetting> lines;
    if (gateway) {
        lines.push_back(current);
    } else {
        const std::vector<int> bauds = o.ScanBauds();
        const std::vector<int> parities = o.ScanParities();
        lines = SweepLineSettings(bauds, parities);
    }
    // Meters written before on this port may still be where the journal last saw them.
    std::vector<SweepPlace> known =
        JournalPlaces(ReadJournal(JournalPathOfEnvironment()), session.Device());
    if (gateway) {
        for (SweepPlace& place : known) {
            place.line = current;
        }
    }
    SweepPlan plan(std::move(lines), o.from, o.to, timeout, known);
    if (gateway) {
        plan.SetSilentProbeMs(timeout);
    }
    std::size_t journalPlaces = plan.LikelyCount();
    for (std::size_t i = 0; i < plan.LikelyCount(); ++i) {
        journalPlaces -= plan.At(i).address == kFactoryAddress ? 1 : 0;
    }
    if (gateway && o.shortWait) {
        Note(
            "--short-wait is for serial lines: through a gateway each probe waits for the gateway");
    }
    Note("scan plan: " +
         PlanText(plan, o.from, o.to, gateway, o.shortWait && !gateway, journalPlaces, timeout));
    Progress progress(plan, gateway);
    CatchStopSignals();
    std::vector<FoundMeter> found;
    std::optional<std::string> stoppedAt;
    std::optional<std::size_t> lineShown;
    bool sweeping = false;
    std::vector<int> noPath;  // the first probes, while every one of them gave exception 10
    QuickProbes quick(session, timeout);
    std::vector<bool> foundAt(plan.ProbeCount(), false);
    std::optional<PortError> portError;
    // An answer at the normal wait to probe `index`: a meter is taken once.
    const auto take = [&](std::size_t index, const ExchangeOutcome& probe) {
        if (probe.portError) {
            portError = probe.portError;
            return ProbeAnswer::Nobody;
        }
        const ProbeAnswer answer = JudgeProbe(probe);
        if (answer == ProbeAnswer::Meter && !foundAt[index]) {
            foundAt[index] = true;
            const SweepPlan::Probe at = plan.At(index);
            found.push_back({at.address, plan.Lines()[at.line],
                             probe.ok ? ReplyVerdict{FailureReason::None} : probe.verdict});
            progress.Found(found.back());
        }
        return answer;
    };
    const auto takeAll = [&](const std::vector<QuickProbes::Answer>& answers) {
        for (const QuickProbes::Answer& answer : answers) {
            take(answer.index, answer.outcome);
        }
    };
    const auto portFailed = [&] {
        progress.Done();
        Note(PortErrorWords(*portError));
        return kExitPort;
    };
    for (std::size_t index = 0; index < plan.ProbeCount(); ++index) {
        const SweepPlan::Probe at = plan.At(index);
        const LineSetting& line = plan.Lines()[at.line];
        const bool sweep = index >= plan.LikelyCount();
        if (lineShown != at.line || sweep != sweeping) {
            // A late reply to the quick probes at this line is heard at this line only.
            takeAll(quick.Settle());
            if (portError) {
                return portFailed();
            }
            if (!gateway && (line.baud != session.Baud() || line.parity != session.Parity())) {
                if (const std::optional<PortError> error =
                        session.SetLine(line.baud, line.parity)) {
                    progress.Done();
                    Note(PortErrorWords(*error));
                    return kExitPort;
                }
            }
            progress.Line(line, sweep, o.from, o.to);
            lineShown = at.line;
            sweeping = sweep;
        }
        const auto address = static_cast<std::uint8_t>(at.address);
        ProbeAnswer answer = ProbeAnswer::Nobody;
        if (o.shortWait && !gateway && sweep && quick.Worth(line.baud)) {
            takeAll(quick.Probe(index, address));
        } else {
            answer = take(index, NormalProbe(session, address, timeout, o.Retries()));
        }
        if (portError) {
            return portFailed();
        }
        progress.Step(index, at.address);
        if (gateway && noPath.size() == index) {
            if (answer == ProbeAnswer::NoPath) {
                noPath.push_back(at.address);
            }
            if (noPath.size() == static_cast<std::size_t>(kNoPathProbes)) {
                progress.Done();
                std::string addresses;
                for (const int each : noPath) {
                    addresses += (addresses.empty() ? "" : ", ") + std::to_string(each);
                }
                Note("the gateway answers \"path unavailable\" (exception 10) for addresses " +
                     addresses +
                     ": it has no path to the meters' line; check its serial side (cable, port "
                     "settings) or which unit ids it passes on; scan stopped");
                return kExitFailed;
            }
        }
        if (o.first && !found.empty()) {
            break;
        }
        if (StopAsked()) {
            stoppedAt = (gateway ? std::string("(gateway)") : LineText(line.baud, line.parity)) +
                        " address " + std::to_string(at.address);
            break;
        }
    }
    if (!stoppedAt && !(o.first && !found.empty())) {
        takeAll(quick.Settle());
        if (portError) {
            return portFailed();
        }
    }
    if (quick.WentBack() > 0) {
        Note("bytes no probe explained sent the scan back " + std::to_string(quick.WentBack()) +
             (quick.WentBack() == 1 ? " time" : " times") + " to probe again at the normal wait");
    }
    progress.Done();
    if (stoppedAt) {
        Note(
            "scan stopped after " + *stoppedAt + "; " +
            (found.empty() ? std::string("no meter answered so far") : "the meters found so far:"));
    }
    if (!found.empty() || o.format != OutputFormat::Table) {
        Out(FormatRows(FoundRows(found, gateway), o.format));
    }
    if (found.empty()) {
        if (!stoppedAt) {
            Note("no meter answered at addresses " + std::to_string(o.from) + ".." +
                 std::to_string(o.to));
        }
        return kExitFailed;
    }
    Note(found.size() == 1 ? "to read it:" : "to read them:");
    for (const FoundMeter& meter : found) {
        std::fprintf(stderr, "  %s\n",
                     MeterctlCommand(session.Device(), static_cast<std::uint8_t>(meter.address),
                                     meter.line.baud, meter.line.parity, "read")
                         .c_str());
    }
    return kExitOk;
}

}  // namespace cli
