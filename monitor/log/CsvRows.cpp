// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/log/CsvRows.h"

#include "core/PollRecord.h"
#include "words/ReasonWords.h"

std::string CsvHeader() {
    return CsvHeaderLine();
}

std::string CsvRow(const CsvTick& tick, TextLookup lookup) {
    PollRecord record;
    record.time = tick.timestamp;
    record.ok = tick.reading.has_value();
    if (!record.ok) {
        record.reasonKey = ReasonKey(tick.verdict.reason);
        record.reasonText = FailureShortText(tick.verdict, lookup);
    }
    record.settings = tick.settings;
    record.reading = tick.reading ? &*tick.reading : nullptr;
    return CsvRecordLine(record);
}
