// SPDX-License-Identifier: GPL-3.0-or-later
// scan: the one-register probe of the settings block at every address and line setting asked,
// the likely places first, then the line settings commonest first (core/LineSweep.h).

#include <unistd.h>

#include <cstdio>

#include "cli/commands/CommandSupport.h"
#include "cli/commands/Commands.h"
#include "cli/session/StopSignal.h"
#include "cli/sinks/OutputRows.h"
#include "cli/texts/CliText.h"
#include "core/Journal.h"
#include "core/JournalPlaces.h"
#include "core/JournalReader.h"
#include "core/LineSweep.h"
#include "core/ReadingFields.h"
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
    explicit Progress(const SweepPlan& plan) : m_plan(plan), m_bar(isatty(STDERR_FILENO) != 0) {}

    // Before the first probe at a line setting: the likely places (address 1, the journal's)
    // one at a time, then the sweep of a whole line.
    void Line(const LineSetting& line, bool sweep, int from, int to) {
        m_line = LineText(line.baud, line.parity);
        if (!m_bar && sweep) {
            Note("scanning addresses " + std::to_string(from) + ".." + std::to_string(to) + " at " +
                 m_line);
        }
    }
    void Found(const FoundMeter& meter) {
        ++m_found;
        if (!m_bar) {
            Note("meter " + std::to_string(meter.address) + " answers at " + m_line);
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
    bool m_bar;
    int m_found = 0;
    int m_width = 0;
    std::string m_line;
};

Rows FoundRows(const std::vector<FoundMeter>& found) {
    Rows rows{{"address", "baud", "parity", "answer"}, {}};
    for (const FoundMeter& meter : found) {
        rows.rows.push_back(
            {{std::to_string(meter.address), true},
             {std::to_string(meter.line.baud), true},
             {ParityName(meter.line.parity), false},
             {meter.verdict.reason == FailureReason::None ? "reply" : ReasonWords(meter.verdict),
              false}});
    }
    return rows;
}

}  // namespace

int RunScan(const CliOptions& o, MeterSession& session) {
    const std::vector<int> bauds = o.ScanBauds();
    const std::vector<int> parities = o.ScanParities();
    // Meters written before on this port may still be where the journal last saw them.
    const std::vector<SweepPlace> known =
        JournalPlaces(ReadJournal(JournalPathOfEnvironment()), session.Device());
    const SweepPlan plan(SweepLineSettings(bauds, parities), o.from, o.to, o.Timeout(), known);
    Progress progress(plan);
    CatchStopSignals();
    std::vector<FoundMeter> found;
    std::optional<std::string> stoppedAt;
    std::optional<std::size_t> lineShown;
    bool sweeping = false;
    for (std::size_t index = 0; index < plan.ProbeCount(); ++index) {
        const SweepPlan::Probe at = plan.At(index);
        const LineSetting& line = plan.Lines()[at.line];
        const bool sweep = index >= plan.LikelyCount();
        if (lineShown != at.line || sweep != sweeping) {
            if (line.baud != session.Baud() || line.parity != session.Parity()) {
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
        const ExchangeOutcome probe =
            session.Read(static_cast<std::uint8_t>(at.address), meter::kSystemBlock,
                         meter::kProbeRegisters, o.Timeout(), o.Retries());
        if (probe.portError) {
            progress.Done();
            Note(PortErrorWords(*probe.portError));
            return kExitPort;
        }
        // A meter that refuses the probe with an exception is a meter all the same.
        if (probe.ok || probe.verdict.reason == FailureReason::Exception) {
            found.push_back(
                {at.address, line, probe.ok ? ReplyVerdict{FailureReason::None} : probe.verdict});
            progress.Found(found.back());
        }
        progress.Step(index, at.address);
        if (o.first && !found.empty()) {
            break;
        }
        if (StopAsked()) {
            stoppedAt = LineText(line.baud, line.parity) + " address " + std::to_string(at.address);
            break;
        }
    }
    progress.Done();
    if (stoppedAt) {
        Note(
            "scan stopped after " + *stoppedAt + "; " +
            (found.empty() ? std::string("no meter answered so far") : "the meters found so far:"));
    }
    if (!found.empty() || o.format != OutputFormat::Table) {
        Out(FormatRows(FoundRows(found), o.format));
    }
    if (found.empty()) {
        if (!stoppedAt) {
            Note("no meter answered at addresses " + std::to_string(o.from) + ".." +
                 std::to_string(o.to));
        }
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace cli
