// SPDX-License-Identifier: GPL-3.0-or-later
// report: the commissioning certificate of a meter, or of a panel's meters, to a PDF or HTML
// file.

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "cli/commands/CommandSupport.h"
#include "cli/commands/Commands.h"
#include "cli/session/MeterSamples.h"
#include "cli/session/SeveralMeters.h"
#include "cli/texts/CliText.h"
#include "cli/texts/ReportFields.h"
#include "cli/texts/ReportLanguage.h"
#include "core/Journal.h"
#include "format/Time.h"
#include "meter/MedianReading.h"
#include "report/CertificateNumber.h"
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

// The fields given now over those of the last report.
ReportFields GivenFields(const CliOptions::RecordOptions& given, ReportFields fields) {
    const std::pair<const std::optional<std::string>*, std::string*> pairs[] = {
        {&given.site, &fields.site},         {&given.panel, &fields.panel},
        {&given.tag, &fields.tag},           {&given.maker, &fields.maker},
        {&given.model, &fields.model},       {&given.serial, &fields.serial},
        {&given.engineer, &fields.engineer}, {&given.customer, &fields.customer}};
    for (const auto& [option, field] : pairs) {
        if (*option) {
            *field = **option;
        }
    }
    return fields;
}

// Each meter's record: the tag and the nameplate its own where several are given. A
// remembered value that does not fit this many meters is left out; one given was checked.
std::vector<report::RecordFields> FieldsOfMeters(const ReportFields& fields, std::size_t meters) {
    std::vector<report::RecordFields> out(meters, fields);
    const std::pair<std::string report::RecordFields::*, bool> each[] = {
        {&report::RecordFields::tag, true},
        {&report::RecordFields::serial, true},
        {&report::RecordFields::maker, false},
        {&report::RecordFields::model, false}};
    for (const auto& [member, eachOwn] : each) {
        const std::vector<std::string> values =
            PerMeter(fields.*member, meters, eachOwn).value_or(std::vector<std::string>(meters));
        for (std::size_t i = 0; i < meters; ++i) {
            out[i].*member = values[i];
        }
    }
    return out;
}

// Numbers for the certificates of the meters that have a reading, in their order.
void NumberCertificates(std::vector<report::ReportFacts>& meters, const std::string& site) {
    int count = 0;
    for (const report::ReportFacts& m : meters) {
        count += m.reading ? 1 : 0;
    }
    if (count == 0 || meters.empty()) {
        return;
    }
    const std::string path = report::CertificateSequencePath(JournalPathOfEnvironment());
    const report::TakenNumbers taken = report::TakeCertificateNumbers(
        path, site, report::DayText(meters.front().madeMs, meters.front().offsetSeconds), count);
    if (taken.error != 0) {
        Note("the report has no certificate number: cannot write " + path + ": " +
             std::strerror(taken.error));
        return;
    }
    std::size_t next = 0;
    for (report::ReportFacts& m : meters) {
        if (m.reading) {
            m.number = taken.numbers[next++];
        }
    }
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
    const std::string fieldsPath = ReportFieldsPath();
    const ReportFields fields = GivenFields(o.record, LoadReportFields(fieldsPath));
    const TextLookup lookup = ReportLookup(ReportInChinese(
        o.lang, std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")));

    const std::int64_t madeMs = MsOf(std::chrono::system_clock::now());
    const int offset = LocalOffsetSeconds(madeMs);
    const std::int64_t sinceMs = o.sinceMs.value_or(StartOfToday(madeMs));
    const std::string journalPath = JournalPathOfEnvironment();
    const report::JournalSince journal = report::ReadJournalSince(journalPath, sinceMs);
    const std::string journalProblem =
        report::JournalProblemText(journal, journalPath, std::strerror(journal.error), lookup);

    const std::vector<report::RecordFields> records = FieldsOfMeters(fields, o.addresses.size());
    std::vector<report::ReportFacts> meters;
    int worst = kExitOk;
    for (std::size_t i = 0; i < o.addresses.size(); ++i) {
        const std::uint8_t address = o.addresses[i];
        const MeterSamples samples = TakeSamples(o, session, address);
        // A port error leaves nothing to report; a meter that never answered is reported so.
        if (samples.stop && *samples.stop == kExitPort) {
            return *samples.stop;
        }
        if (!samples.stop) {
            NoteFailedSamples(samples, o, address);
        }
        worst = WorseStatus(worst, samples.stop.value_or(kExitOk));

        report::ReportFacts facts;
        facts.fields = records[i];
        facts.madeMs = madeMs;
        facts.offsetSeconds = offset;
        facts.port = session.Device();
        facts.line = LineText(session.Baud(), session.Parity());
        facts.address = address;
        facts.reading = meter::MedianReading(samples.readings);
        facts.readingMs = MsOf(samples.lastReadAt);
        facts.readings = static_cast<int>(samples.readings.size());
        facts.checked = facts.reading;
        facts.checkedReadings = facts.readings;
        facts.wiringSettings = WiringSettingsOf(o);
        facts.journal = journal.entries;
        facts.allMeters = o.allMeters;
        facts.sinceMs = sinceMs;
        facts.journalProblem = journalProblem;
        facts.polls = samples.polls;
        facts.failedPolls = samples.failed;
        meters.push_back(std::move(facts));
    }
    NumberCertificates(meters, fields.site);

    const report::FileKind kind = *report::FileKindOfPath(o.out);
    if (kind == report::FileKind::Pdf) {
        report::EnsureGuiApplication();
    }
    const report::Document document = meters.size() == 1
                                          ? report::BuildReport(meters.front(), lookup)
                                          : report::BuildPanelReport(meters, lookup);
    if (const int error = report::WriteReport(document, o.out, kind); error != 0) {
        Note("cannot write the report " + o.out + ": " + std::strerror(error));
        return kExitFailed;
    }
    if (const int error = SaveReportFields(fieldsPath, fields); error != 0) {
        Note("the report's fields are not remembered: cannot write " + fieldsPath + ": " +
             std::strerror(error));
    }
    std::string numbers;
    for (const report::ReportFacts& m : meters) {
        if (!m.number.empty()) {
            numbers += (numbers.empty() ? "" : ", ") + m.number;
        }
    }
    Note("report written to " + o.out + (numbers.empty() ? "" : " (certificate " + numbers + ")"));
    return worst;
}

}  // namespace cli
