// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A certificate's number: the site, the day and the day's sequence, "一号站-20250307-003". The
// sequence is kept in a file beside the journal that the window and meterctl share; a lock
// on a file beside it makes two programs at once take different numbers, and a report made
// again the same day takes the next one.

namespace report {

// certificates.json in the folder of the journal at `journalPath`; "" when it has none.
std::string CertificateSequencePath(const std::string& journalPath);

// The local day of a time, "20250307".
std::string DayText(std::int64_t ms, int offsetSeconds);

// The number made of its parts: the site with its blanks and slashes as "-", the day, the
// sequence in three digits (more when it needs them); no site, no site part.
std::string CertificateNumber(const std::string& site, const std::string& day, int sequence);

struct TakenNumbers {
    std::vector<std::string> numbers;  // `count` of them, in sequence; none on an error
    int error = 0;                     // errno of the step that failed
};

// The next `count` numbers of `day`, kept as taken in the file at `path` (its folder made
// when missing): the first of a day is 1, a file of another day starts it again.
TakenNumbers TakeCertificateNumbers(const std::string& path, const std::string& site,
                                    const std::string& day, int count);

}  // namespace report
