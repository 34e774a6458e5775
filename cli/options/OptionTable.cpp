// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options/OptionTable.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>

#include "cli/options/MqttSettings.h"
#include "cli/options/OptionValues.h"
#include "cli/options/SinkOptions.h"
#include "core/ReadingFields.h"
#include "format/Number.h"
#include "format/Time.h"
#include "meter/MeterMap.h"
#include "meter/WiringSettings.h"
#include "report/ReportFile.h"

namespace cli {

namespace {

std::string Bad(const OptionValue& v, std::string_view takes) {
    return std::string(v.name) + " takes " + std::string(takes);
}

std::string BadNot(const OptionValue& v, std::string_view takes) {
    return Bad(v, takes) + ", not '" + v.text + "'";
}

template <typename Field>
void Store(Field& field, long long value) {
    field = static_cast<Field>(value);
}
template <typename Field>
void Store(std::optional<Field>& field, long long value) {
    field = static_cast<Field>(value);
}

// A whole number in [min, max]; the message names `what` (may be empty) and the range.
template <typename Field>
std::string Whole(const OptionValue& v, long long min, long long max, std::string_view what,
                  Field& field) {
    const std::optional<long long> number = Decimal(v.text, min, max);
    if (!number) {
        const std::string range =
            std::to_string(min) + (max == LLONG_MAX ? " or more" : ".." + std::to_string(max));
        return Bad(v, what.empty() ? range : std::string(what) + ", " + range);
    }
    Store(field, *number);
    return {};
}

// Any text but an empty one.
std::string Text(const OptionValue& v, std::string_view what, std::string& field) {
    if (v.text.empty()) {
        return Bad(v, what);
    }
    field = v.text;
    return {};
}

// A record field of the report: any text, "" to forget the one remembered.
std::string Field(const OptionValue& v, std::optional<std::string>& field) {
    field = v.text;
    return {};
}

std::string Set(bool& flag) {
    flag = true;
    return {};
}

std::vector<std::string> FormatWords() {
    std::vector<std::string> words;
    for (const OutputFormat format : kOutputFormats) {
        words.push_back(FormatName(format));
    }
    return words;
}

std::vector<std::string> RatedSecondaryWords() {
    return {"1", "5"};
}

std::vector<std::string> TraceFormatWords() {
    return {"text", "jsonl"};
}

// "all" or names separated by commas, each through `one`; repeats are dropped.
template <typename One>
std::optional<std::vector<int>> List(std::string_view text, const std::vector<int>& all, One one) {
    if (text == "all") {
        return all;
    }
    std::vector<int> values;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::optional<int> value = one(text.substr(0, comma));
        if (!value) {
            return std::nullopt;
        }
        if (std::find(values.begin(), values.end(), *value) == values.end()) {
            values.push_back(*value);
        }
        if (comma == std::string_view::npos) {
            return values;
        }
        text.remove_prefix(comma + 1);
    }
}

std::string TakeAddresses(const OptionValue& v, CliOptions& o) {
    // Several are checked against the command once it is known.
    const auto addresses = List(v.text, {}, [](std::string_view one) {
        const std::optional<long long> address = Decimal(one, 1, 255);
        return address ? std::optional<int>(static_cast<int>(*address)) : std::nullopt;
    });
    if (!addresses || v.text == "all") {
        return Bad(v,
                   "1..255, or for watch, read, check and report several separated by commas (0 is "
                   "the broadcast address, which no meter answers)");
    }
    o.addresses.assign(addresses->begin(), addresses->end());
    o.address = o.addresses.front();
    return {};
}

std::string TakeFormat(const OptionValue& v, CliOptions& o) {
    for (const OutputFormat format : kOutputFormats) {
        if (v.text == FormatName(format)) {
            o.format = format;
            return {};
        }
    }
    return BadNot(v, WordsOr(FormatWords()));
}

std::string TakeTraceFormat(const OptionValue& v, CliOptions& o) {
    if (v.text == "text") {
        o.traceFormat = TraceFormat::Text;
    } else if (v.text == "jsonl") {
        o.traceFormat = TraceFormat::Jsonl;
    } else {
        return BadNot(v, WordsOr(TraceFormatWords()));
    }
    o.trace = true;
    return {};
}

std::string TakeBauds(const OptionValue& v, CliOptions& o) {
    const std::vector<int> all(std::begin(meter::kBaudRates), std::end(meter::kBaudRates));
    const auto bauds = List(v.text, all, MeterBaud);
    if (!bauds) {
        return Bad(v, "'all' or rates of 1200, 2400, 4800, 9600, 19200 separated by commas");
    }
    o.bauds = *bauds;
    return {};
}

std::string TakeParities(const OptionValue& v, CliOptions& o) {
    const auto parities = List(
        v.text, {0, 1, 2}, [](std::string_view word) { return ParityOfName(std::string(word)); });
    if (!parities) {
        return Bad(v, "'all' or none, odd, even separated by commas");
    }
    o.parities = *parities;
    return {};
}

// "1,9600,none": where new meters answer.
std::string TakePlace(const OptionValue& v, CliOptions& o) {
    const std::string_view text = v.text;
    const std::size_t first = text.find(',');
    const std::size_t second = first == std::string_view::npos ? first : text.find(',', first + 1);
    std::optional<long long> address;
    std::optional<int> baud;
    std::optional<int> parity;
    if (second != std::string_view::npos) {
        address = Decimal(text.substr(0, first), 1, 255);
        baud = MeterBaud(text.substr(first + 1, second - first - 1));
        parity = ParityOfName(std::string(text.substr(second + 1)));
    }
    if (!address || !baud || !parity) {
        return BadNot(v, "ADDR,BAUD,PARITY: an address 1..255, " + WordsOr(BaudWords()) +
                             ", and none, odd or even (1,9600,none)");
    }
    o.waitAt = {static_cast<std::uint8_t>(*address), *baud, *parity};
    return {};
}

using Kind = Offer::Kind;

constexpr CommandSet kWatch = Only(Command::Watch);
constexpr CommandSet kScan = Only(Command::Scan);
constexpr CommandSet kReport = Only(Command::Report);
// The record and the language of a report, also for the one assign makes.
constexpr CommandSet kRecord = Only(Command::Report, Command::Assign);

// The help lists the rows with help in this order, and the completion the options of a
// command in it.
const OptionRow kRows[] = {
    {.name = "--port",
     .valueName = "PORT",
     .commands = kEveryCommand,
     .line = true,
     .help = "a port number (1 is /dev/ttyS0) or a device path;\n"
             "default: the first USB adapter; or a gateway:\n"
             "rtu+tcp://HOST:PORT (RTU over TCP), tcp://HOST:PORT\n"
             "(Modbus TCP), either with ?pause=MS if it needs one",
     .offer = {Kind::Ports},
     .take = [](const OptionValue& v,
                CliOptions& o) { return Text(v, "a port number or a device path", o.port); }},
    {.name = "--baud",
     .valueName = "RATE",
     .commands = kEveryCommand,
     .line = true,
     .help = "1200, 2400, 4800, 9600 or 19200 (9600); on a gateway\n"
             "its serial side's, for the timing only",
     .offer = {Kind::Words, BaudWords},
     .take =
         [](const OptionValue& v, CliOptions& o) {
             const std::optional<int> baud = MeterBaud(v.text);
             if (!baud) {
                 return BadNot(v, WordsOr(BaudWords()));
             }
             o.baud = *baud;
             return std::string();
         }},
    {.name = "--parity",
     .valueName = "P",
     .commands = kEveryCommand,
     .line = true,
     .help = "none (2 stop bits), odd or even (1 stop bit) (none)",
     .offer = {Kind::Words, ParityWords},
     .take =
         [](const OptionValue& v, CliOptions& o) {
             const std::optional<int> parity = ParityOfName(v.text);
             if (!parity) {
                 return BadNot(v, WordsOr(ParityWords()));
             }
             o.parity = *parity;
             return std::string();
         }},
    {.name = "--address",
     .valueName = "N",
     .commands = kEveryCommand,
     .line = true,
     .help = "the meter's address, 1..255 (1); watch, read, check\n"
             "and report take several, 1,2,5: each meter in turn\n"
             "(watch: the interval per round, a meter that fails\n"
             "waits 1, 2, 4 ... 60 s before its next try; the status\n"
             "is the worst of the meters: the highest, 3 at once for\n"
             "a port error)",
     .take = TakeAddresses},
    {.name = "--timeout",
     .valueName = "MS",
     .commands = kEveryCommand,
     .line = true,
     .help = "response timeout (1000; scan probes 100, through a\n"
             "gateway 1500)",
     .take =
         [](const OptionValue& v, CliOptions& o) {
             return Whole(v, 1, 600000, "a number of milliseconds", o.timeoutMs);
         }},
    {.name = "--retries",
     .valueName = "N",
     .commands = kEveryCommand,
     .line = true,
     .help = "extra attempts of a read that got no valid reply (1; 0 for scan)",
     .take = [](const OptionValue& v, CliOptions& o) { return Whole(v, 0, 100, "", o.retries); }},
    {.name = "--format",
     .valueName = "F",
     .commands = kEveryCommand,
     .help = "table, json or csv (table); watch: csv or jsonl (csv)",
     .offer = {Kind::Formats},
     .take = TakeFormat},
    {.name = "--yes",
     .commands = Only(Command::ClearEnergy, Command::FactoryInit),
     .help = "do it without asking (needed when not on a terminal)",
     .take = [](const OptionValue&, CliOptions& o) { return Set(o.yes); }},
    {.name = "--trace",
     .commands = kEveryCommand,
     .help = "every exchange on stderr: time, bytes sent and received,\n"
             "round trip, what the frames say and the verdict",
     .take = [](const OptionValue&, CliOptions& o) { return Set(o.trace); }},
    {.name = "--trace-format",
     .valueName = "F",
     .commands = kEveryCommand,
     .help = "text or jsonl (text), one line per exchange; turns --trace on",
     .offer = {Kind::Words, TraceFormatWords},
     .take = TakeTraceFormat},
    {.name = "--force",
     .commands = Only(Command::FactoryInit),
     .help = "factory-init: also at a line that leaves its last steps\n"
             "unheard, without asking",
     .take = [](const OptionValue&, CliOptions& o) { return Set(o.force); }},
    {.name = "--help", .alias = "-h", .commands = kEveryCommand},
    {.name = "--version", .commands = kEveryCommand},

    // watch
    {.name = "--interval",
     .valueName = "MS",
     .commands = kWatch,
     .take =
         [](const OptionValue& v, CliOptions& o) {
             return Whole(v, 0, 86400000, "a number of milliseconds", o.intervalMs);
         }},
    {.name = "--count",
     .valueName = "N",
     .commands = Only(Command::Watch, Command::Assign),
     .take =
         [](const OptionValue& v, CliOptions& o) {
             return Whole(v, 1, o.command == Command::Assign ? 255 : LLONG_MAX,
                          o.command == Command::Assign ? "a number of meters" : "a number of polls",
                          o.count);
         }},
    {.name = "--output",
     .valueName = "FILE",
     .commands = kWatch,
     .offer = {Kind::Files},
     .take = [](const OptionValue& v, CliOptions& o) { return Text(v, "a file name", o.output); }},
    {.name = "--name",
     .valueName = "NAME",
     .commands = kWatch,
     .take = [](const OptionValue& v,
                CliOptions& o) { return Text(v, "a name for the meter", o.name); }},
    {.name = "--listen",
     .valueName = "[HOST:]PORT",
     .commands = kWatch,
     .take =
         [](const OptionValue& v, CliOptions& o) {
             const std::optional<ListenAddress> address = ListenAddressOf(v.text);
             if (!address) {
                 return BadNot(v,
                               "PORT (on loopback), HOST:PORT or [IPv6]:PORT, the port 1..65535");
             }
             o.listen = *address;
             return std::string();
         }},
    {.name = "--config",
     .valueName = "FILE",
     .commands = kWatch,
     .offer = {Kind::Files},
     // The file itself is read before the command line is parsed (cli/ConfigFile.h).
     .take = [](const OptionValue& v, CliOptions& o) { return Text(v, "a file name", o.config); }},
    {.name = "--mqtt",
     .valueName = "URL",
     .commands = kWatch,
     .take =
         [](const OptionValue& v, CliOptions& o) {
             std::string error;
             if (!ParseMqttUrl(v.text, &error)) {
                 return error;
             }
             o.mqttUrl = v.text;
             return std::string();
         }},
    {.name = "--mqtt-ca",
     .valueName = "CA.pem",
     .commands = kWatch,
     .offer = {Kind::Files},
     .take = [](const OptionValue& v, CliOptions& o) { return Text(v, "a file name", o.mqttCa); }},
    {.name = "--mqtt-credentials",
     .valueName = "FILE",
     .commands = kWatch,
     .offer = {Kind::Files},
     .take = [](const OptionValue& v,
                CliOptions& o) { return Text(v, "a file name", o.mqttCredentials); }},
    {.name = "--mqtt-queue",
     .valueName = "N",
     .commands = kWatch,
     .take =
         [](const OptionValue& v, CliOptions& o) {
             return Whole(v, 1, 10'000'000, "a number of records", o.mqttQueue);
         }},
    {.name = "--ha-discovery",
     .commands = kWatch,
     .take = [](const OptionValue&, CliOptions& o) { return Set(o.haDiscovery); }},

    // scan
    {.name = "--from",
     .valueName = "N",
     .commands = kScan,
     .take = [](const OptionValue& v,
                CliOptions& o) { return Whole(v, 1, 255, "an address", o.from); }},
    {.name = "--to",
     .valueName = "N",
     .commands = kScan,
     .take = [](const OptionValue& v,
                CliOptions& o) { return Whole(v, 1, 255, "an address", o.to); }},
    {.name = "--bauds",
     .valueName = "LIST",
     .commands = kScan,
     .offer = {Kind::WordList, BaudWords},
     .take = TakeBauds},
    {.name = "--parities",
     .valueName = "LIST",
     .commands = kScan,
     .offer = {Kind::WordList, ParityWords},
     .take = TakeParities},
    {.name = "--first",
     .commands = kScan,
     .take = [](const OptionValue&, CliOptions& o) { return Set(o.first); }},
    {.name = "--short-wait",
     .commands = kScan,
     .help = "serial lines: probes of the sweep wait only the reply's\n"
             "time + 30 ms; any byte no probe explains sends the scan\n"
             "back over the last 300 ms at --timeout",
     .take = [](const OptionValue&, CliOptions& o) { return Set(o.shortWait); }},

    // assign
    {.name = "--first-address",
     .valueName = "N",
     .commands = Only(Command::Assign),
     .take = [](const OptionValue& v,
                CliOptions& o) { return Whole(v, 1, 255, "an address", o.firstAddress); }},
    {.name = "--at",
     .valueName = "ADDR,BAUD,PARITY",
     .commands = Only(Command::Assign),
     .take = TakePlace},
    {.name = "--job",
     .valueName = "FILE",
     .commands = Only(Command::Assign),
     .offer = {Kind::JobFiles},
     .take = [](const OptionValue& v, CliOptions& o) { return Text(v, "a job file", o.job); }},
    {.name = "--report",
     .valueName = "FILE",
     .commands = Only(Command::Assign),
     .offer = {Kind::Files},
     .take =
         [](const OptionValue& v, CliOptions& o) {
             if (!report::FileKindOfPath(v.text)) {
                 return BadNot(v, "a file name ending in .pdf or .html");
             }
             o.out = v.text;
             return std::string();
         }},

    {.name = "--save",
     .commands = Only(Command::Apply),
     .take = [](const OptionValue&, CliOptions& o) { return Set(o.save); }},

    // report
    {.name = "--out",
     .valueName = "FILE",
     .commands = kReport,
     .offer = {Kind::Files},
     .take =
         [](const OptionValue& v, CliOptions& o) {
             if (!report::FileKindOfPath(v.text)) {
                 return BadNot(v, "a file name ending in .pdf or .html");
             }
             o.out = v.text;
             return std::string();
         }},
    {.name = "--site",
     .valueName = "S",
     .commands = kRecord,
     .take = [](const OptionValue& v, CliOptions& o) { return Field(v, o.record.site); }},
    {.name = "--panel",
     .valueName = "P",
     .commands = kRecord,
     .take = [](const OptionValue& v, CliOptions& o) { return Field(v, o.record.panel); }},
    {.name = "--meter",
     .valueName = "TAG",
     .commands = kRecord,
     .take = [](const OptionValue& v, CliOptions& o) { return Field(v, o.record.tag); }},
    {.name = "--maker",
     .valueName = "M",
     .commands = kRecord,
     .take = [](const OptionValue& v, CliOptions& o) { return Field(v, o.record.maker); }},
    {.name = "--model",
     .valueName = "M",
     .commands = kRecord,
     .take = [](const OptionValue& v, CliOptions& o) { return Field(v, o.record.model); }},
    {.name = "--serial",
     .valueName = "N",
     .commands = kRecord,
     .take = [](const OptionValue& v, CliOptions& o) { return Field(v, o.record.serial); }},
    {.name = "--engineer",
     .valueName = "E",
     .commands = kRecord,
     .take = [](const OptionValue& v, CliOptions& o) { return Field(v, o.record.engineer); }},
    {.name = "--customer",
     .valueName = "C",
     .commands = kRecord,
     .take = [](const OptionValue& v, CliOptions& o) { return Field(v, o.record.customer); }},
    {.name = "--lang",
     .valueName = "zh|en",
     .commands = kRecord,
     .help = "report: its language (without it: Chinese when the\n"
             "first of LC_ALL, LC_MESSAGES, LANG set starts with zh)",
     .offer = {Kind::Words, [] { return std::vector<std::string>{"zh", "en"}; }},
     .take =
         [](const OptionValue& v, CliOptions& o) {
             if (v.text != "zh" && v.text != "en") {
                 return BadNot(v, "zh or en");
             }
             o.lang = v.text;
             return std::string();
         }},
    {.name = "--all-meters",
     .commands = kReport,
     .help = "report: the journal's writes to every meter, not only\n"
             "to the one reported",
     .take = [](const OptionValue&, CliOptions& o) { return Set(o.allMeters); }},
    {.name = "--since",
     .valueName = "TIME",
     .commands = Only(Command::Journal, Command::Report),
     .take =
         [](const OptionValue& v, CliOptions& o) {
             const std::optional<std::int64_t> ms = format::ParseIsoTime(v.text);
             if (!ms) {
                 return BadNot(v,
                               "an ISO 8601 date or time (2025-03-07, 2025-03-07T14:05, "
                               "2025-03-07T14:05:09+01:00)");
             }
             o.sinceMs = *ms;
             return std::string();
         }},
    {.name = "--samples",
     .valueName = "N",
     .commands = Only(Command::Check, Command::Report, Command::Assign),
     .take = [](const OptionValue& v,
                CliOptions& o) { return Whole(v, 1, 100, "a number of readings", o.samples); }},
    {.name = "--ct-secondary",
     .valueName = "1|5",
     .commands = Only(Command::Check, Command::Report, Command::Assign),
     .offer = {Kind::Words, RatedSecondaryWords},
     .take =
         [](const OptionValue& v, CliOptions& o) {
             if (v.text != "1" && v.text != "5") {
                 return BadNot(v, "the CTs' rated secondary, 1 or 5 (A)");
             }
             o.ctSecondary = v.text == "1" ? 1.0 : 5.0;
             return std::string();
         }},
    {.name = "--nominal",
     .valueName = "KV",
     .commands = Only(Command::Check, Command::Report, Command::Assign),
     .take =
         [](const OptionValue& v, CliOptions& o) {
             const std::optional<double> kv = meter::ParseNominalKv(v.text);
             if (!kv) {
                 return BadNot(v, "a line voltage in kV, " +
                                      format::Fixed(meter::kNominalKvMin, 1) + ".." +
                                      format::Fixed(meter::kNominalKvMax, 0));
             }
             o.nominalKv = *kv;
             return std::string();
         }},
};

}  // namespace

std::span<const OptionRow> OptionRows() {
    return kRows;
}

const OptionRow* OptionNamed(std::string_view name) {
    const auto row = std::find_if(std::begin(kRows), std::end(kRows), [&](const OptionRow& r) {
        return r.name == name || (!r.alias.empty() && r.alias == name);
    });
    return row == std::end(kRows) ? nullptr : &*row;
}

std::vector<std::string> BaudWords() {
    std::vector<std::string> words;
    for (const int baud : meter::kBaudRates) {
        words.push_back(std::to_string(baud));
    }
    return words;
}

std::vector<std::string> ParityWords() {
    return {ParityName(0), ParityName(1), ParityName(2)};
}

std::string FormatName(OutputFormat format) {
    switch (format) {
        case OutputFormat::Table:
            return "table";
        case OutputFormat::Json:
            return "json";
        case OutputFormat::Csv:
            return "csv";
        case OutputFormat::Jsonl:
            return "jsonl";
    }
    return {};
}

std::string WordsOr(const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    }
    return text;
}

}  // namespace cli
