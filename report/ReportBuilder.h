// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/JournalReader.h"
#include "meter/Reading.h"
#include "meter/WiringCheck.h"
#include "report/ReportDocument.h"

// The commissioning report: what was set, what the meter read, whether the wiring is right,
// what was written to it, and how the line went. The facts come from the program that makes
// it (the window from what it polled, meterctl from the reads it made for the report); the
// words from that program's texts; the order and make-up of the report from here.

namespace report {

struct ReportFacts {
    std::string site;
    std::string meter;
    std::string engineer;
    std::int64_t madeMs = 0;  // when the report was made
    int offsetSeconds = 0;    // the local offset from UTC its times are shown at
    std::string port;         // as the program names it
    std::string line;         // this computer's line settings, "9600,N,8,2"
    int address = 0;

    // The reading shown (the window's last, or meterctl's median), when it was read (the last
    // of them) and how many it is the median of; nullopt when nothing was polled.
    std::optional<meter::Reading> reading;
    std::int64_t readingMs = 0;
    int readings = 1;
    // The reading the wiring check runs on (the median of the last few), how many, and what
    // the check judges by.
    std::optional<meter::Reading> checked;
    int checkedReadings = 0;
    meter::WiringSettings wiringSettings;

    // The journal's writes from `sinceMs` on, in the file's order; `journalProblem` says why
    // the journal could not be read (empty when it was, or has no file yet).
    std::vector<JournalEntry> journal;
    std::int64_t sinceMs = 0;
    std::string journalProblem;

    long long polls = 0;
    long long failedPolls = 0;
};

// A program's words for the report. The fixed texts are its own; the functions say what its
// other views already say (the wiring window's rows, the journal's columns, the settings).
struct ReportWords {
    std::string language;  // "zh-CN", "en"
    std::string title;
    std::string recordHeading;
    std::string site;
    std::string meter;
    std::string engineer;
    std::string made;
    std::string port;
    std::string line;
    std::string address;
    std::string notGiven;  // an empty field

    std::string settingsHeading;
    std::function<std::vector<Field>(const meter::SettingsBlock&)> settings;

    std::string readingHeading;
    // "Read at TIME" or "Median of N readings, the last at TIME".
    std::function<std::string(const std::string& time, int readings)> readingTime;
    std::string quantityColumn;
    std::string valueColumn;
    std::function<std::string(const Measurement&)> quantityName;
    std::string nothingPolled;  // in place of the settings, the reading and the check

    std::string wiringHeading;
    std::function<std::string(const meter::WiringReport&, int readings)> wiringSummary;
    std::function<Table(const meter::WiringReport&)> wiringTable;
    std::function<std::string(meter::Verdict worst)> wiringResult;

    std::string journalHeading;
    std::function<std::string(const std::string& since)> journalScope;
    std::function<Table(const std::vector<const JournalEntry*>&)> journalTable;
    std::string journalEmpty;

    std::string statisticsHeading;
    std::function<std::vector<std::string>(long long polls, long long failed)> statistics;
};

// The cell colour of a verdict.
Tone ToneOf(meter::Verdict verdict);

// The report of the facts in the words; the wiring check runs here on `facts.checked`.
Document BuildReport(const ReportFacts& facts, const ReportWords& words);

}  // namespace report
