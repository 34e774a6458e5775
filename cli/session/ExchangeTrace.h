// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/options/CliOptions.h"
#include "core/ExchangeObserver.h"

namespace cli {

// --trace: every exchange with the meter told on one line, from what the link reports to its
// observer; the exchange itself is not touched. The frame summaries and the verdict are the
// English words the window's traffic view translates.

// "trace 14:05:09.120 #3 sent 8 bytes [01 03 ...] address 1: read 0x0300, 19 registers;
//  received 43 bytes, round trip 12 ms [01 03 26 ...] address 1: data of 19 register(s);
//  reply found at offset 0", the time being the request's. `wallEndMs`: when the exchange
// ended (milliseconds since the epoch). Empty for a flush that threw nothing away.
std::string TraceText(const ExchangeRecord& record, std::int64_t wallEndMs, int offsetSeconds);
// One JSON object (docs/meterctl.md lists its keys), without a newline.
std::string TraceJson(const ExchangeRecord& record, std::int64_t wallEndMs, int offsetSeconds);

// Writes each exchange to `to` as it ends, a whole line at a time.
class ExchangeTrace final : public ExchangeObserver {
public:
    ExchangeTrace(TraceFormat format, std::FILE* to) : m_format(format), m_to(to) {}
    void OnExchange(const ExchangeRecord& record) override;

private:
    TraceFormat m_format;
    std::FILE* m_to;
};

}  // namespace cli
