// SPDX-License-Identifier: GPL-3.0-or-later
// report: a commissioning report of the meter to a PDF or HTML file.

#include <cstring>
#include <ctime>

#include "cli/commands/CommandSupport.h"
#include "cli/commands/Commands.h"
#include "cli/session/MeterSamples.h"
#include "cli/texts/CliText.h"
#include "cli/texts/ReportFields.h"
#include "cli/texts/ReportWords.h"
#include "core/Journal.h"
#include "format/Time.h"
#include "meter/MedianReading.h"
#include "report/ReportBuilder.h"
#include "report/ReportFile.h"
#include "report/ReportJournal.h"
#include "report/ReportPdf.h"

namespace cli {

namespace {

std::int64_t MsOf(std::chrono::system_clock::time_point when) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
}

int LocalOffsetSeconds(std::int64_t ms) {
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&t, &local);
    return static_cast<int>(local.tm_gmtoff);
}

// Local midnight of today: the journal's lines a report takes without --since.
std::int64_t StartOfToday(std::int64_t nowMs) {
    const std::time_t t = static_cast<std::time_t>(nowMs / 1000);
    std::tm local{};
    localtime_r(&t, &local);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &local);
    return format::ParseIsoTime(day).value_or(0);
}

std::string JournalProblem(const report::JournalSince& since, const std::string& path) {
    if (since.error != 0) {
        return "The journal " + path + " cannot be read: " + std::strerror(since.error) + ".";
    }
    if (since.unreadable > 0) {
        return std::to_string(since.unreadable) + " lines of " + path +
               " are not journal lines and are left out.";
    }
    return {};
}

}  // namespace

int CheckReportTarget(const CliOptions& o) {
    if (const int error = report::CheckWritable(o.out); error != 0) {
        Note("cannot write the report " + o.out + ": " + std::strerror(error));
        return kExitFailed;
    }
    return kExitOk;
}

int RunReport(const CliOptions& o, MeterSession& session) {
    const MeterSamples samples = TakeSamples(o, session, o.address);
    // A port error leaves nothing to report; a meter that never answered is reported so.
    if (samples.stop && *samples.stop == kExitPort) {
        return *samples.stop;
    }
    NoteFailedSamples(samples, o, o.address);

    const std::string fieldsPath = ReportFieldsPath();
    ReportFields fields = LoadReportFields(fieldsPath);
    fields.site = o.site.value_or(fields.site);
    fields.meter = o.meterName.value_or(fields.meter);
    fields.engineer = o.engineer.value_or(fields.engineer);

    report::ReportFacts facts;
    facts.site = fields.site;
    facts.meter = fields.meter;
    facts.engineer = fields.engineer;
    facts.madeMs = MsOf(std::chrono::system_clock::now());
    facts.offsetSeconds = LocalOffsetSeconds(facts.madeMs);
    facts.port = session.Device();
    facts.line = LineText(session.Baud(), session.Parity());
    facts.address = o.address;
    facts.reading = meter::MedianReading(samples.readings);
    facts.readingMs = MsOf(samples.lastReadAt);
    facts.readings = static_cast<int>(samples.readings.size());
    facts.checked = facts.reading;
    facts.checkedReadings = facts.readings;
    facts.wiringSettings = WiringSettingsOf(o);
    facts.sinceMs = o.sinceMs.value_or(StartOfToday(facts.madeMs));
    const std::string journalPath = JournalPathOfEnvironment();
    report::JournalSince journal = report::ReadJournalSince(journalPath, facts.sinceMs);
    facts.journalProblem = JournalProblem(journal, journalPath);
    facts.journal = std::move(journal.entries);
    facts.polls = samples.polls;
    facts.failedPolls = samples.failed;

    const report::FileKind kind = *report::FileKindOfPath(o.out);
    if (kind == report::FileKind::Pdf) {
        report::EnsureGuiApplication();
    }
    const report::Document document = report::BuildReport(facts, MeterctlReportWords());
    if (const int error = report::WriteReport(document, o.out, kind); error != 0) {
        Note("cannot write the report " + o.out + ": " + std::strerror(error));
        return kExitFailed;
    }
    if (const int error = SaveReportFields(fieldsPath, fields); error != 0) {
        Note("the report's fields are not remembered: cannot write " + fieldsPath + ": " +
             std::strerror(error));
    }
    Note("report written to " + o.out);
    return samples.stop.value_or(kExitOk);
}

}  // namespace cli
