// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/JournalReader.h"
#include "meter/Reading.h"
#include "meter/WiringCheck.h"
#include "report/ReportDocument.h"
#include "res/TextLookup.h"

// The commissioning certificate a customer signs: on its first page the verdict, who and
// what was commissioned, the reading and the signatures; then the wiring check's findings,
// the meter's settings, what was written to it and how the line went. A panel's report puts
// a summary page, a row a meter, before the certificates. The facts come from the program
// that makes it (the window from what it polled, meterctl from the reads it made for it); the
// words from the texts, through the program's lookup; the order and make-up from here.

namespace report {

// What the engineer typed: where, whose, and the meter's nameplate (none of it is in the
// meter's registers). Empty: not given.
struct RecordFields {
    std::string site;
    std::string panel;
    std::string tag;
    std::string maker;
    std::string model;
    std::string serial;
    std::string engineer;
    std::string customer;
};

struct ReportFacts {
    RecordFields fields;
    std::string number;       // the certificate's number; empty when it has none
    std::int64_t madeMs = 0;  // when the report was made
    int offsetSeconds = 0;    // the local offset from UTC its times are shown at
    std::string port;         // as the program names it
    std::string line;         // this computer's line settings, "9600,N,8,2"
    int address = 0;

    // The reading shown (the window's last, or meterctl's median), when it was read (the last
    // of them) and how many it is the median of; nullopt when there is none, which
    // `noReading` (a source text) then says.
    std::optional<meter::Reading> reading;
    std::int64_t readingMs = 0;
    int readings = 1;
    const char* noReading = nullptr;  // texts::kReportNoReading unless given
    // The reading the wiring check runs on (the median of the last few), how many, and what
    // the check judges by.
    std::optional<meter::Reading> checked;
    int checkedReadings = 0;
    meter::WiringSettings wiringSettings;

    // The journal's lines from `sinceMs` on, in the file's order: the report lists those
    // of this meter (its port and address), or every meter's with `allMeters`.
    // `journalProblem` says why the journal could not be read whole (empty when it was).
    std::vector<JournalEntry> journal;
    bool allMeters = false;
    std::int64_t sinceMs = 0;
    std::string journalProblem;

    long long polls = 0;
    long long failedPolls = 0;
};

// The cell colour of a verdict.
Tone ToneOf(meter::Verdict verdict);

// The worst verdict of the wiring check on `facts.checked`; nullopt without a reading.
std::optional<meter::Verdict> VerdictOf(const ReportFacts& facts);

// One meter's certificate.
Document BuildReport(const ReportFacts& facts, TextLookup lookup = SourceText);

// A panel: the summary page, a row for each meter in the order given ("no reading" for one
// without), then the certificate of each meter that has a reading. The record's fields of
// the summary are the first meter's.
Document BuildPanelReport(const std::vector<ReportFacts>& meters, TextLookup lookup = SourceText);

}  // namespace report
