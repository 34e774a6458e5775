// SPDX-License-Identifier: GPL-3.0-or-later
// scan: the one-register probe of the settings block at every address, baud and parity asked.

#include <unistd.h>

#include <cstdio>

#include "cli/CliText.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/OutputRows.h"
#include "core/ReadingFields.h"
#include "meter/MeterMap.h"

namespace cli {

namespace {

struct FoundMeter {
    int address;
    int baud;
    int parity;
    ReplyVerdict verdict;  // None for a reply, Exception for an exception reply
};

// Progress on stderr: a bar redrawn in place on a terminal, a line per line setting elsewhere.
class Progress {
public:
    Progress(long total) : m_total(total), m_bar(isatty(STDERR_FILENO) != 0) {}

    void Line(int baud, int parity, int from, int to) {
        m_line = LineText(baud, parity);
        if (!m_bar) {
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
    void Step(int address) {
        ++m_done;
        if (!m_bar) {
            return;
        }
        constexpr int kWidth = 30;
        const long filled = m_done * kWidth / m_total;
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.resize(kWidth, '.');
        std::fprintf(stderr, "\r[%s] %3ld%%  %s  address %3d  found %d ", bar.c_str(),
                     m_done * 100 / m_total, m_line.c_str(), address, m_found);
        std::fflush(stderr);
    }
    void Done() {
        if (m_bar) {
            std::fprintf(stderr, "\r%78s\r", "");
            std::fflush(stderr);
        }
    }

private:
    long m_total;
    long m_done = 0;
    int m_found = 0;
    bool m_bar;
    std::string m_line;
};

}  // namespace

int RunScan(const CliOptions& o, MeterSession& session) {
    const std::vector<int> bauds = o.ScanBauds();
    const std::vector<int> parities = o.ScanParities();
    Progress progress(static_cast<long>(o.to - o.from + 1) * static_cast<long>(bauds.size()) *
                      static_cast<long>(parities.size()));
    std::vector<FoundMeter> found;
    for (const int baud : bauds) {
        for (const int parity : parities) {
            if (baud != session.Baud() || parity != session.Parity()) {
                if (const std::optional<PortError> error = session.SetLine(baud, parity)) {
                    progress.Done();
                    Note(PortErrorText(*error, MeterctlPortWords));
                    return kExitPort;
                }
            }
            progress.Line(baud, parity, o.from, o.to);
            for (int address = o.from; address <= o.to; ++address) {
                const ExchangeOutcome probe =
                    session.Read(static_cast<std::uint8_t>(address), meter::kSystemBlock,
                                 meter::kProbeRegisters, o.Timeout(), o.Retries());
                if (probe.portError) {
                    progress.Done();
                    Note(PortErrorText(*probe.portError, MeterctlPortWords));
                    return kExitPort;
                }
                // A meter that refuses the probe with an exception is a meter all the same.
                if (probe.ok || probe.verdict.reason == FailureReason::Exception) {
                    found.push_back({address, baud, parity,
                                     probe.ok ? ReplyVerdict{FailureReason::None} : probe.verdict});
                    progress.Found(found.back());
                }
                progress.Step(address);
            }
        }
    }
    progress.Done();
    Rows rows{{"address", "baud", "parity", "answer"}, {}};
    for (const FoundMeter& meter : found) {
        rows.rows.push_back(
            {{std::to_string(meter.address), true},
             {std::to_string(meter.baud), true},
             {ParityName(meter.parity), false},
             {meter.verdict.reason == FailureReason::None ? "reply" : ReasonWords(meter.verdict),
              false}});
    }
    if (!found.empty() || o.format != OutputFormat::Table) {
        Out(FormatRows(rows, o.format));
    }
    if (found.empty()) {
        Note("no meter answered at addresses " + std::to_string(o.from) + ".." +
             std::to_string(o.to));
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace cli
