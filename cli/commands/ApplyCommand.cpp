// SPDX-License-Identifier: GPL-3.0-or-later
// apply: a job's settings written to the meter, only those that differ, each proved by a
// settings read where the meter should then answer before the next; apply --save: the
// meter's settings as a job.

#include <cstring>

#include "cli/commands/CommandJournal.h"
#include "cli/commands/CommandSupport.h"
#include "cli/commands/Commands.h"
#include "cli/commands/Job.h"
#include "cli/commands/SettingWrite.h"
#include "cli/options/NamedFile.h"
#include "cli/session/MeterReading.h"
#include "cli/session/StopSignal.h"
#include "cli/sinks/OutputRows.h"
#include "cli/texts/CliText.h"
#include "core/ReadingFields.h"
#include "core/WholeFile.h"
#include "words/PortWords.h"

namespace cli {

namespace {

// A job file is a few lines; anything near this is not one.
constexpr std::size_t kLargestJob = 64 * 1024;

std::string Names(const std::vector<Setting>& settings, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to && i < settings.size(); ++i) {
        text += (text.empty() ? "" : ", ") + SettingWords(settings[i].target);
    }
    return text;
}

// "apply stopped; written and proved: PT; not written: wiring", in words when either is none.
std::string StoppedText(const std::vector<Setting>& todo, std::size_t stoppedAt) {
    const std::string proved = Names(todo, 0, stoppedAt);
    const std::string rest = Names(todo, stoppedAt + 1, todo.size());
    return (proved.empty() ? "apply stopped before anything was written and proved"
                           : "apply stopped; written and proved: " + proved) +
           (rest.empty() ? "; no setting of the job was left to write" : "; not written: " + rest);
}

int Save(const CliOptions& o, MeterSession& session) {
    const ExchangeOutcome read = ReadSettings(session, o, o.address, o.Retries());
    if (!read.ok) {
        const int status = ReportFailure(session, o.address, "the settings read", read);
        Note("no job saved");
        return status;
    }
    std::vector<std::string> leftOut;
    const std::string text = JobText(meter::ParseSettingsBlock(read.Data()), &leftOut);
    for (const std::string& key : leftOut) {
        Note("the meter holds a " + key + " code no job can name: " + key + " is left out");
    }
    if (const int error = ReplaceFile(o.job, text)) {
        Note("cannot write " + o.job + ": " + std::strerror(error));
        return kExitFailed;
    }
    Out("the settings of " + MeterAt(session, o.address) + " saved as the job " + o.job + "\n" +
        text);
    return kExitOk;
}

}  // namespace

std::optional<Job> LoadJob(const std::string& path, std::string* error) {
    const std::optional<SmallFile> file = ReadNamedFile(path, kLargestJob, "the job", error);
    if (!file) {
        return std::nullopt;
    }
    JobRead read = ParseJob(file->text, path);
    if (!read.job) {
        *error = read.error;
    }
    return read.job;
}

int RunApply(const CliOptions& o, MeterSession& session, Journal& journal, const Job* job) {
    if (o.save || job == nullptr) {
        return Save(o, session);
    }
    LinePlace place{o.address, session.Baud(), session.Parity()};
    const ExchangeOutcome first = ReadSettings(session, o, o.address, o.Retries());
    if (!first.ok) {
        const int status = ReportFailure(session, o.address, "the settings read", first);
        Note("nothing was written");
        return status;
    }
    meter::SettingsBlock held = meter::ParseSettingsBlock(first.Data());
    std::vector<Setting> todo;
    for (const Setting& setting : job->InWriteOrder()) {
        if (!Holds(held, setting)) {
            todo.push_back(setting);
        }
    }
    if (todo.empty()) {
        Out("nothing to do: " + MeterAt(session, o.address) + " already holds the job\n");
        return kExitOk;
    }
    CommandJournal record(journal, held);
    for (std::size_t i = 0; i < todo.size(); ++i) {
        if (StopAsked()) {
            Note(std::string("apply stopped by ") + StopWords() + "; written and proved: " +
                 Names(todo, 0, i) + "; not written: " + Names(todo, i, todo.size()));
            Note("meterctl apply " + o.job + " --address " + std::to_string(place.address) +
                 " --baud " + std::to_string(place.baud) + " --parity " + ParityName(place.parity) +
                 " writes the rest (the meter answers there now)");
            return StopStatus();
        }
        const Setting& setting = todo[i];
        const std::string what = SettingWords(setting.target);
        const std::string was = HeldText(held, setting.target);
        const WriteProof proof = WriteSetting(o, session, place, setting, record);
        if (proof.outcome == WriteProof::Outcome::Took) {
            Out(PadRight(what, 16) + was + " -> " + HeldText(*proof.after, setting.target) +
                "  proved at " + proof.at.Text() + "\n");
            held = *proof.after;
            place = proof.at;
            continue;
        }
        int status = kExitNotTaken;
        if (proof.outcome == WriteProof::Outcome::PortError) {
            Note("the " + what + " did not take: " + PortErrorWords(*proof.portError));
            status = kExitPort;
        } else {
            Note("the " + what + " did not take: " + ProofFailure(proof, setting, place));
            if (proof.outcome == WriteProof::Outcome::Unread && proof.read.portError) {
                status = ReportFailure(session, proof.at.address, "the settings read", proof.read);
            } else if (proof.outcome == WriteProof::Outcome::Unread) {
                ReportFailure(session, proof.at.address, "the settings read", proof.read);
            }
        }
        Note(StoppedText(todo, i));
        // A refusal came from where the write went: the meter answers there.
        if (proof.after || proof.outcome == WriteProof::Outcome::Refused) {
            Note("once the cause is fixed, meterctl apply " + o.job + " --address " +
                 std::to_string(proof.at.address) + " --baud " + std::to_string(proof.at.baud) +
                 " --parity " + ParityName(proof.at.parity) +
                 " writes the rest (the meter answers there now)");
        }
        return status;
    }
    Out(MeterAt(session, place.address) + " now holds\n" + SettingsTable(held));
    return kExitOk;
}

}  // namespace cli
