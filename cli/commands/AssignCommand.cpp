// SPDX-License-Identifier: GPL-3.0-or-later
// assign: new meters given their addresses one after another as they are connected, each
// proved where it then answers, the job written after it, every write journaled; at the end
// what was done, and the panel report of the meters.

#include <unistd.h>

#include <chrono>

#include "cli/commands/CommandJournal.h"
#include "cli/commands/CommandSupport.h"
#include "cli/commands/Commands.h"
#include "cli/commands/SettingWrite.h"
#include "cli/session/StopSignal.h"
#include "cli/sinks/OutputRows.h"
#include "cli/texts/CliText.h"
#include "core/AddressRun.h"
#include "core/ReadingFields.h"
#include "meter/MeterMap.h"
#include "words/PortWords.h"
#include "words/ReasonWords.h"

namespace cli {

namespace {

// After a reply, how long a second meter's is waited for beyond the reply's own length.
constexpr std::uint32_t kListenAfterMs = 50;

// What the settings read at the waiting place heard.
struct Listened {
    Heard heard = Heard::Nothing;
    ExchangeOutcome read;
    std::optional<meter::SettingsBlock> settings;
    std::optional<PortError> portError;
    int extra = 0;
};

Listened ListenAt(const CliOptions& o, MeterSession& session, const LinePlace& place) {
    Listened l;
    if (place.baud != session.Baud() || place.parity != session.Parity()) {
        if ((l.portError = session.SetLine(place.baud, place.parity))) {
            return l;
        }
    }
    const int replyLength = ReadReplyLength(meter::kSystemRegisters);
    l.read = session.ReadAlone(place.address, meter::kSystemBlock, meter::kSystemRegisters,
                               o.Timeout(), kListenAfterMs, &l.extra);
    if (l.read.portError) {
        l.portError = l.read.portError;
        return l;
    }
    if (l.read.ok) {
        l.heard = JudgeHeard(replyLength + l.extra, 0, replyLength);
        l.settings = meter::ParseSettingsBlock(l.read.Data());
    } else {
        l.heard = l.read.verdict.reason == FailureReason::NoReply ? Heard::Nothing : Heard::Unclear;
    }
    return l;
}

// One meter of the run.
struct Done {
    int number = 0;
    LinePlace at;  // where it answers now
    meter::SettingsBlock settings;
    std::string written;  // "address 1 -> 11, PT 1 -> 100"
};

std::string Table(const std::vector<Done>& done) {
    Rows rows;
    rows.columns = {"meter", "address", "line", "PT", "CT", "wiring", "written and proved"};
    for (const Done& d : done) {
        rows.rows.push_back({{std::to_string(d.number), true},
                             {std::to_string(d.at.address), true},
                             {LineText(d.at.baud, d.at.parity)},
                             {std::to_string(d.settings.pt), true},
                             {std::to_string(d.settings.ct), true},
                             {WiringName(d.settings.wiring)},
                             {d.written}});
    }
    return FormatRows(rows, OutputFormat::Table);
}

std::string AddressList(const std::vector<Done>& done) {
    std::string list;
    for (const Done& d : done) {
        if (!list.empty()) {
            list += ',';
        }
        list += std::to_string(d.at.address);
    }
    return list;
}

// The meters' report, made here with --report, else the command that makes it.
int Report(const CliOptions& o, MeterSession& session, const std::vector<Done>& done) {
    if (done.empty()) {
        return kExitOk;
    }
    const LinePlace& line = done.back().at;
    bool oneLine = true;
    for (const Done& d : done) {
        oneLine = oneLine && d.at.baud == line.baud && d.at.parity == line.parity;
    }
    const std::string command = "meterctl report --port " + session.Device() + " --address " +
                                AddressList(done) + " --baud " + std::to_string(line.baud) +
                                " --parity " + ParityName(line.parity);
    if (o.out.empty() || !oneLine) {
        if (!o.out.empty()) {
            Note("no report: the meters talk at different line settings; report each line's");
        }
        Out("the panel report: " + command + " --out panel.pdf\n");
        return kExitOk;
    }
    CliOptions r = o;
    r.command = Command::Report;
    r.addresses.clear();
    for (const Done& d : done) {
        r.addresses.push_back(d.at.address);
    }
    r.address = r.addresses.front();
    if (const std::optional<PortError> error = session.SetLine(line.baud, line.parity)) {
        Note(PortErrorWords(*error));
        return kExitPort;
    }
    return RunReport(r, session);
}

// The meter in words for a message: "meter 3 of this run (address 1, 9600,N,8,2, to be 13)".
std::string MeterNamed(int number, const LinePlace& place, std::uint8_t address) {
    return "meter " + std::to_string(number) + " of this run (" + place.Text() + ", to be " +
           std::to_string(address) + ")";
}

// The end of a run: the table, then the report.
int Finish(const CliOptions& o, MeterSession& session, const std::vector<Done>& done, int status) {
    Out(done.empty() ? "no meter was given an address\n"
                     : std::to_string(done.size()) + " meter" + (done.size() == 1 ? "" : "s") +
                           " given an address:\n" + Table(done));
    const int report = Report(o, session, done);
    return status != kExitOk ? status : report;
}

}  // namespace

int RunAssign(const CliOptions& o, MeterSession& session, Journal& journal, const Job* job) {
    const LinePlace wait{o.waitAt.address, o.waitAt.baud, o.waitAt.parity};
    AddressRun run(*o.firstAddress,
                   o.count ? std::optional<int>(static_cast<int>(*o.count)) : std::nullopt);
    CommandJournal record(journal, std::nullopt);
    const bool terminal = isatty(STDOUT_FILENO) == 1;
    std::vector<Done> done;
    Out("waiting for a meter at " + wait.Text() + "; Ctrl-C ends the run\n");
    while (!run.Done() && !StopAsked()) {
        const Listened heard = ListenAt(o, session, wait);
        if (heard.portError) {
            Note(PortErrorWords(*heard.portError));
            return Finish(o, session, done, kExitPort);
        }
        const AddressRun::Step step =
            run.After(heard.heard, heard.settings ? heard.settings->address : wait.address);
        const auto pauseUntil =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(o.Timeout());
        switch (step.kind) {
            case AddressRun::Step::Kind::Wait:
                if (heard.heard != Heard::Nothing) {
                    SleepUntil(pauseUntil);
                }
                continue;
            case AddressRun::Step::Kind::TwoMeters:
                Note("two meters at address " + std::to_string(wait.address) +
                     "? connect one at a time (" +
                     (heard.extra > 0 ? std::to_string(heard.extra) + " bytes more after the reply"
                                      : ReasonWords(heard.read.verdict)) +
                     "); nothing was written");
                SleepUntil(pauseUntil);
                continue;
            case AddressRun::Step::Kind::AlreadyGiven:
                Note("the meter at " + wait.Text() + " got address " +
                     std::to_string(step.address) +
                     " earlier in this run: not written again; take it off and connect the next "
                     "meter");
                SleepUntil(pauseUntil);
                continue;
            case AddressRun::Step::Kind::Write:
                break;
        }
        const int number = static_cast<int>(done.size()) + 1;
        record.NextMeter(heard.settings);
        const Setting address{SetTarget::Address, step.address};
        WriteProof proof = WriteSetting(o, session, wait, address, record);
        std::string written;
        std::vector<Setting> todo{address};
        if (job != nullptr) {
            for (const Setting& s : job->InWriteOrder()) {
                todo.push_back(s);
            }
        }
        meter::SettingsBlock held = *heard.settings;
        LinePlace place = wait;
        for (std::size_t i = 0; i < todo.size(); ++i) {
            const Setting& setting = todo[i];
            if (i > 0) {
                if (Holds(held, setting)) {
                    continue;
                }
                if (StopAsked()) {
                    Note(std::string("assign stopped by ") + StopWords() + " during " +
                         MeterNamed(number, wait, step.address) +
                         "; written and proved: " + written + "; meterctl apply JOB --address " +
                         std::to_string(place.address) + " writes the rest");
                    done.push_back({number, place, held, written});
                    return Finish(o, session, done, StopStatus());
                }
                proof = WriteSetting(o, session, place, setting, record);
            }
            const std::string what = SettingWords(setting.target);
            if (proof.outcome != WriteProof::Outcome::Took) {
                const bool port = proof.outcome == WriteProof::Outcome::PortError;
                Note("the " + what + " of " + MeterNamed(number, wait, step.address) +
                     " did not take: " +
                     (port ? PortErrorWords(*proof.portError)
                           : ProofFailure(proof, setting, place)) +
                     "; the run stops" +
                     (written.empty() ? "" : " (written and proved: " + written + ")"));
                return Finish(o, session, done, port ? kExitPort : kExitNotTaken);
            }
            written += (written.empty() ? "" : ", ") + what + " " + HeldText(held, setting.target) +
                       " -> " + HeldText(*proof.after, setting.target);
            held = *proof.after;
            place = proof.at;
        }
        run.Given(step.address);
        done.push_back({number, place, held, written});
        Out("meter " + std::to_string(number) + ": " + written + "; proved at " + place.Text() +
            "\n");
        if (!run.Done()) {
            Out(std::string(terminal ? "\a" : "") + "connect the next meter (it gets address " +
                std::to_string(*run.NextAddress()) + ")\n");
        }
    }
    if (!StopAsked() && (!o.count || static_cast<long long>(done.size()) < *o.count)) {
        Note("no address is left after 255: the run ends with " + std::to_string(done.size()) +
             " meter" + (done.size() == 1 ? "" : "s"));
    }
    return Finish(o, session, done, kExitOk);
}

}  // namespace cli
