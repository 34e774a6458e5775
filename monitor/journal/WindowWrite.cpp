// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/journal/WindowWrite.h"

#include <algorithm>

#include "words/ReasonWords.h"

JournalWrite WindowWriteLine(const AskedWrite& asked, const ExchangeRequest& request,
                             const ExchangeReport& report) {
    JournalWrite line;
    line.kind = asked.kind;
    line.value = asked.value;
    line.step = asked.step;
    line.steps = asked.steps;
    line.frame = request.frame;
    line.address = request.frame.empty() ? 0 : request.frame.front();
    const TransactionOptions& options = request.options;
    const ReplyVerdict& verdict = report.result.verdict;
    if (verdict.reason == FailureReason::PortError) {
        line.reason = ReasonKey(verdict.reason);
    } else if (options.search) {
        line.confirmed = report.result.Found();
        line.reason = line.confirmed ? "" : ReasonKey(verdict.reason);
        if (verdict.reason == FailureReason::Exception) {
            line.exceptionCode = verdict.exceptionCode;
        }
    } else if (!options.collect) {
        line.reason = kReasonNotRead;
    } else {
        // The buffer's head holds the first bytes collected: the echo, when the meter's
        // reply starts them, is the request itself.
        const std::size_t size = request.frame.size();
        line.confirmed =
            report.collected && size > 0 && size <= report.head.size() &&
            report.result.count >= static_cast<std::int16_t>(size) &&
            std::equal(request.frame.begin(), request.frame.end(), report.head.begin());
        line.reason = line.confirmed             ? ""
                      : report.result.count == 0 ? ReasonKey(FailureReason::NoReply)
                                                 : kReasonNotChecked;
    }
    return line;
}
