// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliOptions.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <string_view>

#include "cli/MqttSettings.h"
#include "core/ReadingFields.h"
#include "format/Time.h"
#include "meter/MeterMap.h"

namespace cli {

namespace {

enum class Opt {
    Port,
    Baud,
    Parity,
    Address,
    Timeout,
    Retries,
    Format,
    Yes,
    Interval,
    Count,
    Output,
    Name,
    Mqtt,
    MqttCa,
    MqttCredentials,
    MqttQueue,
    HaDiscovery,
    From,
    To,
    Bauds,
    Parities,
    First,
    Since,
    Save,
    Samples,
    Help,
    Version,
};

struct OptionSpec {
    std::string_view name;
    Opt id;
    bool takesValue;
};

constexpr OptionSpec kOptions[] = {
    {"--port", Opt::Port, true},
    {"--baud", Opt::Baud, true},
    {"--parity", Opt::Parity, true},
    {"--address", Opt::Address, true},
    {"--timeout", Opt::Timeout, true},
    {"--retries", Opt::Retries, true},
    {"--format", Opt::Format, true},
    {"--yes", Opt::Yes, false},
    {"--interval", Opt::Interval, true},
    {"--count", Opt::Count, true},
    {"--output", Opt::Output, true},
    {"--name", Opt::Name, true},
    {"--mqtt", Opt::Mqtt, true},
    {"--mqtt-ca", Opt::MqttCa, true},
    {"--mqtt-credentials", Opt::MqttCredentials, true},
    {"--mqtt-queue", Opt::MqttQueue, true},
    {"--ha-discovery", Opt::HaDiscovery, false},
    {"--from", Opt::From, true},
    {"--to", Opt::To, true},
    {"--bauds", Opt::Bauds, true},
    {"--parities", Opt::Parities, true},
    {"--first", Opt::First, false},
    {"--since", Opt::Since, true},
    {"--save", Opt::Save, false},
    {"--samples", Opt::Samples, true},
    {"--help", Opt::Help, false},
    {"-h", Opt::Help, false},
    {"--version", Opt::Version, false},
};

struct CommandSpec {
    std::string_view name;
    Command command;
    int arguments;  // positional arguments after the command word
};

constexpr CommandSpec kCommands[] = {
    {"ports", Command::Ports, 0},
    {"read", Command::Read, 0},
    {"watch", Command::Watch, 0},
    {"scan", Command::Scan, 0},
    {"set", Command::Set, 2},
    {"accuracy", Command::Accuracy, 1},
    {"clear-energy", Command::ClearEnergy, 0},
    {"factory-init", Command::FactoryInit, 0},
    {"diagnose", Command::Diagnose, 0},
    {"regs", Command::Regs, 2},
    {"journal", Command::Journal, 0},
    {"apply", Command::Apply, 1},
    {"check", Command::Check, 0},
};

// The commands an option belongs to; the line options belong to all.
bool OptionFits(Opt option, Command command) {
    switch (option) {
        case Opt::Yes:
            return command == Command::ClearEnergy || command == Command::FactoryInit;
        case Opt::Interval:
        case Opt::Count:
        case Opt::Output:
        case Opt::Name:
        case Opt::Mqtt:
        case Opt::MqttCa:
        case Opt::MqttCredentials:
        case Opt::MqttQueue:
        case Opt::HaDiscovery:
            return command == Command::Watch;
        case Opt::From:
        case Opt::To:
        case Opt::Bauds:
        case Opt::Parities:
        case Opt::First:
            return command == Command::Scan;
        case Opt::Since:
            return command == Command::Journal;
        case Opt::Save:
            return command == Command::Apply;
        case Opt::Samples:
            return command == Command::Check;
        default:
            return true;
    }
}

// A whole decimal number in [min, max]; no sign, no blanks.
std::optional<long long> Decimal(std::string_view text, long long min, long long max) {
    if (text.empty() || text.size() > 18) {
        return std::nullopt;
    }
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

// Decimal, or hexadecimal after "0x".
std::optional<long long> Register(std::string_view text, long long max) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        if (text.size() > 6) {
            return std::nullopt;
        }
        long long value = 0;
        for (const char c : text.substr(2)) {
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * 16 + digit;
        }
        return value <= max ? std::optional<long long>(value) : std::nullopt;
    }
    return Decimal(text, 0, max);
}

bool IsMeterBaud(long long baud) {
    return std::find(std::begin(meter::kBaudRates), std::end(meter::kBaudRates), baud) !=
           std::end(meter::kBaudRates);
}

std::optional<int> MeterBaud(std::string_view text) {
    const std::optional<long long> baud = Decimal(text, 1, INT_MAX);
    if (!baud || !IsMeterBaud(*baud)) {
        return std::nullopt;
    }
    return static_cast<int>(*baud);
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

std::optional<OutputFormat> FormatNamed(std::string_view name) {
    if (name == "table") {
        return OutputFormat::Table;
    }
    if (name == "json") {
        return OutputFormat::Json;
    }
    if (name == "csv") {
        return OutputFormat::Csv;
    }
    if (name == "jsonl") {
        return OutputFormat::Jsonl;
    }
    return std::nullopt;
}

// The options that only go with --mqtt, or with mqtts://.
std::string MqttOptionsError(const CliOptions& o) {
    if (o.mqttUrl.empty()) {
        if (o.haDiscovery || !o.mqttCa.empty() || !o.mqttCredentials.empty() ||
            o.mqttQueue != CliOptions{}.mqttQueue) {
            return "--ha-discovery, --mqtt-ca, --mqtt-credentials and --mqtt-queue go with "
                   "--mqtt URL";
        }
        return {};
    }
    if (!o.mqttCa.empty() && o.mqttUrl.rfind("mqtts://", 0) != 0) {
        return "--mqtt-ca goes with an mqtts:// broker";
    }
    return {};
}

ParseOutcome Error(std::string message) {
    ParseOutcome outcome;
    outcome.kind = ParseOutcome::Kind::Error;
    outcome.error = std::move(message);
    return outcome;
}

// Fills one option of `o`; returns the error text, empty when the value is good.
std::string TakeOption(Opt id, std::string_view name, const std::string& value, CliOptions& o) {
    const std::string bad = std::string(name) + " ";
    switch (id) {
        case Opt::Port:
            if (value.empty()) {
                return bad + "takes a port number or a device path";
            }
            o.port = value;
            return {};
        case Opt::Baud: {
            const std::optional<int> baud = MeterBaud(value);
            if (!baud) {
                return bad + "takes 1200, 2400, 4800, 9600 or 19200, not '" + value + "'";
            }
            o.baud = *baud;
            return {};
        }
        case Opt::Parity: {
            const std::optional<int> parity = ParityOfName(value);
            if (!parity) {
                return bad + "takes none, odd or even, not '" + value + "'";
            }
            o.parity = *parity;
            return {};
        }
        case Opt::Address: {
            const std::optional<long long> address = Decimal(value, 1, 255);
            if (!address) {
                return bad + "takes 1..255 (0 is the broadcast address, which no meter answers)";
            }
            o.address = static_cast<std::uint8_t>(*address);
            return {};
        }
        case Opt::Timeout: {
            const std::optional<long long> ms = Decimal(value, 1, 600000);
            if (!ms) {
                return bad + "takes a number of milliseconds, 1..600000";
            }
            o.timeoutMs = static_cast<std::uint32_t>(*ms);
            return {};
        }
        case Opt::Retries: {
            const std::optional<long long> retries = Decimal(value, 0, 100);
            if (!retries) {
                return bad + "takes 0..100";
            }
            o.retries = static_cast<int>(*retries);
            return {};
        }
        case Opt::Format: {
            const std::optional<OutputFormat> format = FormatNamed(value);
            if (!format) {
                return bad + "takes table, json, csv or jsonl, not '" + value + "'";
            }
            o.format = *format;
            return {};
        }
        case Opt::Interval: {
            const std::optional<long long> ms = Decimal(value, 0, 86400000);
            if (!ms) {
                return bad + "takes a number of milliseconds, 0..86400000";
            }
            o.intervalMs = static_cast<std::uint32_t>(*ms);
            return {};
        }
        case Opt::Count: {
            const std::optional<long long> count = Decimal(value, 1, LLONG_MAX);
            if (!count) {
                return bad + "takes a number of polls, 1 or more";
            }
            o.count = *count;
            return {};
        }
        case Opt::Output:
            if (value.empty()) {
                return bad + "takes a file name";
            }
            o.output = value;
            return {};
        case Opt::Name:
            if (value.empty()) {
                return bad + "takes a name for the meter";
            }
            o.name = value;
            return {};
        case Opt::Mqtt: {
            std::string error;
            if (!ParseMqttUrl(value, &error)) {
                return error;
            }
            o.mqttUrl = value;
            return {};
        }
        case Opt::MqttCa:
        case Opt::MqttCredentials:
            if (value.empty()) {
                return bad + "takes a file name";
            }
            (id == Opt::MqttCa ? o.mqttCa : o.mqttCredentials) = value;
            return {};
        case Opt::MqttQueue: {
            const std::optional<long long> records = Decimal(value, 1, 10'000'000);
            if (!records) {
                return bad + "takes a number of records, 1..10000000";
            }
            o.mqttQueue = static_cast<std::size_t>(*records);
            return {};
        }
        case Opt::HaDiscovery:
            o.haDiscovery = true;
            return {};
        case Opt::From:
        case Opt::To: {
            const std::optional<long long> address = Decimal(value, 1, 255);
            if (!address) {
                return bad + "takes an address, 1..255";
            }
            (id == Opt::From ? o.from : o.to) = static_cast<int>(*address);
            return {};
        }
        case Opt::Bauds: {
            const std::vector<int> all(std::begin(meter::kBaudRates), std::end(meter::kBaudRates));
            const auto bauds = List(value, all, MeterBaud);
            if (!bauds) {
                return bad + "takes 'all' or rates of 1200, 2400, 4800, 9600, 19200 separated " +
                       "by commas";
            }
            o.bauds = *bauds;
            return {};
        }
        case Opt::Parities: {
            const auto parities = List(value, {0, 1, 2}, [](std::string_view word) {
                return ParityOfName(std::string(word));
            });
            if (!parities) {
                return bad + "takes 'all' or none, odd, even separated by commas";
            }
            o.parities = *parities;
            return {};
        }
        case Opt::Samples: {
            const std::optional<long long> samples = Decimal(value, 1, 100);
            if (!samples) {
                return bad + "takes a number of readings, 1..100";
            }
            o.samples = static_cast<int>(*samples);
            return {};
        }
        case Opt::Yes:
            o.yes = true;
            return {};
        case Opt::First:
            o.first = true;
            return {};
        case Opt::Save:
            o.save = true;
            return {};
        case Opt::Since: {
            const std::optional<std::int64_t> ms = format::ParseIsoTime(value);
            if (!ms) {
                return bad + "takes an ISO 8601 date or time (2025-03-07, 2025-03-07T14:05, " +
                       "2025-03-07T14:05:09+01:00), not '" + value + "'";
            }
            o.sinceMs = *ms;
            return {};
        }
        case Opt::Help:
        case Opt::Version:
            return {};
    }
    return {};
}

// The positional arguments of set, accuracy and regs.
std::string TakeArguments(const std::vector<std::string>& args, CliOptions& o) {
    switch (o.command) {
        case Command::Set: {
            const std::string& what = args[0];
            const std::string& value = args[1];
            if (what == "pt" || what == "ct") {
                const std::optional<long long> ratio =
                    Decimal(value, meter::kRatioMin, meter::kRatioMax);
                if (!ratio) {
                    return what + " takes a ratio of 1..64000, not '" + value + "'";
                }
                o.target = what == "pt" ? SetTarget::Pt : SetTarget::Ct;
                o.value = static_cast<unsigned>(*ratio);
            } else if (what == "wiring") {
                std::optional<long long> code = Decimal(value, 0, 5);
                if (!code) {
                    if (const auto named = meter::WiringCodeOfName(value)) {
                        code = *named;
                    }
                }
                if (!code) {
                    std::string names;
                    for (const meter::WiringMode& mode : meter::WiringModes()) {
                        names += (names.empty() ? "" : ", ") + std::string(mode.name);
                    }
                    return "wiring takes 0..5 or one of " + names + ", not '" + value + "'";
                }
                o.target = SetTarget::Wiring;
                o.value = static_cast<unsigned>(*code);
            } else if (what == "address") {
                const std::optional<long long> address = Decimal(value, 0, 255);
                if (!address) {
                    return "address takes 0..255, not '" + value + "'";
                }
                o.target = SetTarget::Address;
                o.value = static_cast<unsigned>(*address);
            } else if (what == "baud") {
                const std::optional<int> baud = MeterBaud(value);
                if (!baud) {
                    return "baud takes 1200, 2400, 4800, 9600 or 19200, not '" + value + "'";
                }
                o.target = SetTarget::Baud;
                o.value = static_cast<unsigned>(*baud);
            } else if (what == "parity") {
                const std::optional<int> parity = ParityOfName(value);
                if (!parity) {
                    return "parity takes none, odd or even, not '" + value + "'";
                }
                o.target = SetTarget::Parity;
                o.value = static_cast<unsigned>(*parity);
            } else {
                return "set takes pt, ct, wiring, address, baud or parity, not '" + what + "'";
            }
            return {};
        }
        case Command::Accuracy:
            if (args[0] == "0.5") {
                o.accuracy = 0;
            } else if (args[0] == "0.2") {
                o.accuracy = 1;
            } else {
                return "accuracy takes 0.5 or 0.2, not '" + args[0] + "'";
            }
            return {};
        case Command::Apply:
            if (args[0].empty()) {
                return "apply takes the name of a job file, not ''";
            }
            o.job = args[0];
            return {};
        case Command::Regs: {
            const std::optional<long long> start = Register(args[0], 0xFFFF);
            if (!start) {
                return "regs takes a start register of 0..65535 (or 0x0000..0xFFFF), not '" +
                       args[0] + "'";
            }
            const std::optional<long long> count = Decimal(args[1], 1, meter::kMaxReadRegisters);
            if (!count) {
                return "regs takes a count of 1..125 registers, not '" + args[1] + "'";
            }
            if (*start + *count > 0x10000) {
                return "regs: the registers must end at 65535 or before";
            }
            o.start = static_cast<std::uint16_t>(*start);
            o.registers = static_cast<std::uint16_t>(*count);
            return {};
        }
        default:
            return {};
    }
}

// The formats a command writes, and their names for the message.
std::vector<OutputFormat> FormatsOf(Command command) {
    switch (command) {
        case Command::Read:
        case Command::Scan:
        case Command::Regs:
        case Command::Ports:
        case Command::Journal:
            return {OutputFormat::Table, OutputFormat::Json, OutputFormat::Csv};
        case Command::Watch:
            return {OutputFormat::Csv, OutputFormat::Jsonl};
        case Command::Check:
            return {OutputFormat::Table, OutputFormat::Json};
        default:
            return {OutputFormat::Table};
    }
}

const char* FormatsText(Command command) {
    const std::size_t n = FormatsOf(command).size();
    if (command == Command::Check) {
        return "table or json";
    }
    return n == 3 ? "table, json or csv" : n == 2 ? "csv or jsonl" : "a table only";
}

}  // namespace

std::uint32_t CliOptions::Timeout() const {
    return timeoutMs.value_or(command == Command::Scan ? 100 : 1000);
}

int CliOptions::Retries() const {
    return retries.value_or(command == Command::Scan ? 0 : 1);
}

std::vector<int> CliOptions::ScanBauds() const {
    return bauds.empty() ? std::vector<int>{baud} : bauds;
}

std::vector<int> CliOptions::ScanParities() const {
    return parities.empty() ? std::vector<int>{parity} : parities;
}

std::optional<int> ParityOfName(const std::string& name) {
    for (int i = 0; i < 3; ++i) {
        if (name == ParityName(i)) {
            return i;
        }
    }
    return std::nullopt;
}

ParseOutcome ParseCommandLine(const std::vector<std::string>& arguments) {
    std::vector<std::pair<const OptionSpec*, std::string>> given;
    std::vector<std::string> words;
    bool help = false;
    bool version = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg.size() < 2 || arg[0] != '-') {
            words.push_back(arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string_view name = std::string_view(arg).substr(0, equals);
        const auto spec = std::find_if(std::begin(kOptions), std::end(kOptions),
                                       [&](const OptionSpec& s) { return s.name == name; });
        if (spec == std::end(kOptions)) {
            return Error("unknown option " + std::string(name));
        }
        std::string value;
        if (equals != std::string::npos) {
            if (!spec->takesValue) {
                return Error(std::string(name) + " takes no value");
            }
            value = arg.substr(equals + 1);
        } else if (spec->takesValue) {
            if (i + 1 >= arguments.size()) {
                return Error(std::string(name) + " needs a value");
            }
            value = arguments[++i];
        }
        help = help || spec->id == Opt::Help;
        version = version || spec->id == Opt::Version;
        given.emplace_back(&*spec, std::move(value));
    }
    ParseOutcome outcome;
    if (help || version) {
        outcome.kind = help ? ParseOutcome::Kind::Help : ParseOutcome::Kind::Version;
        return outcome;
    }
    if (words.empty()) {
        return Error("no command given; meterctl --help lists the commands");
    }
    const auto spec = std::find_if(std::begin(kCommands), std::end(kCommands),
                                   [&](const CommandSpec& c) { return c.name == words[0]; });
    if (spec == std::end(kCommands)) {
        return Error("unknown command '" + words[0] + "'; meterctl --help lists the commands");
    }
    CliOptions& o = outcome.options;
    o.command = spec->command;
    const std::vector<std::string> args(words.begin() + 1, words.end());
    if (static_cast<int>(args.size()) != spec->arguments) {
        return Error(std::string(spec->name) + " takes " + std::to_string(spec->arguments) +
                     " argument" + (spec->arguments == 1 ? "" : "s") + ", not " +
                     std::to_string(args.size()) + "; meterctl --help shows its form");
    }
    bool formatGiven = false;
    bool intervalGiven = false;
    for (const auto& [option, value] : given) {
        if (!OptionFits(option->id, o.command)) {
            return Error(std::string(option->name) + " is not an option of " +
                         std::string(spec->name));
        }
        if (std::string error = TakeOption(option->id, option->name, value, o); !error.empty()) {
            return Error(error);
        }
        formatGiven = formatGiven || option->id == Opt::Format;
        intervalGiven = intervalGiven || option->id == Opt::Interval;
    }
    if (o.command == Command::Watch) {
        if (!intervalGiven) {
            return Error("watch needs --interval MS (0 polls back to back)");
        }
        if (!formatGiven) {
            o.format = OutputFormat::Csv;
        }
        if (std::string error = MqttOptionsError(o); !error.empty()) {
            return Error(error);
        }
    }
    const std::vector<OutputFormat> formats = FormatsOf(o.command);
    if (std::find(formats.begin(), formats.end(), o.format) == formats.end()) {
        return Error(std::string(spec->name) + " writes " + FormatsText(o.command));
    }
    if (o.from > o.to) {
        return Error("--from must not be above --to");
    }
    if (std::string error = TakeArguments(args, o); !error.empty()) {
        return Error(error);
    }
    outcome.kind = ParseOutcome::Kind::Run;
    return outcome;
}

const char* UsageText() {
    return R"(usage: meterctl COMMAND [ARGUMENTS] [OPTIONS]

Talks to the power meter on an RS-485 line as its Modbus RTU master.

Commands:
  ports                   the serial ports found, /dev/serial/by-id names first
  read                    the meter's settings and its 34 measured values
  watch --interval MS [--count N] [--output FILE] [--format csv|jsonl]
                          one timestamped record per poll until Ctrl-C or N polls;
                          FILE is appended to; --name NAME names the meter
                          for what its polls are handed to (else the line and
                          the address)
  watch ... --mqtt mqtt://HOST[:PORT] [--ha-discovery] [--mqtt-queue N]
        [--mqtt-credentials FILE] [--mqtt-ca CA.pem]
                          each poll also to an MQTT broker (mqtts:// with TLS;
                          --mqtt-ca: its CA, else the system's) under
                          metermonitor/METER/...; --ha-discovery adds Home
                          Assistant's configs; up to N records (10000) wait for
                          an absent broker; FILE holds the user name and the
                          password on two lines (mode 600), else
                          METERMONITOR_MQTT_USERNAME and _PASSWORD
  scan [--from 1] [--to 247] [--bauds LIST|all] [--parities LIST|all] [--first]
                          every meter that answers, with its address, baud and parity;
                          line settings commonest first (9600 N, 9600 E, 19200 N,
                          19200 E, 4800 N, ...); --first stops at the first meter;
                          Ctrl-C stops and lists the meters found so far
  set pt N | ct N         transformer ratios, 1..64000
  set wiring MODE         0..5 or 3p4w-unbalanced, 1p2w, 3p3w-unbalanced, 3p3w-balanced,
                          1p3w, 3p4w-balanced
  set address N           0..255; the meter is then read at its new address
  set baud RATE           1200, 2400, 4800, 9600 or 19200
  set parity P            none, odd or even
  accuracy 0.5|0.2        the accuracy class
  clear-energy [--yes]    clears the four energy totals
  factory-init [--yes]    factory settings; the meter then talks at address 1,
                          9600 baud, no parity
  diagnose                why the meter does not answer, and what to do
  regs START COUNT        raw holding registers (COUNT 1..125), START decimal or 0x hex
  apply JOB.json          writes the job's settings that differ (any of pt, ct, wiring,
                          address, baud, parity) in the order PT, CT, wiring, address,
                          parity, baud, each proved by a settings read before the next
  apply --save JOB.json   writes the meter's settings as a job
  journal [--since TIME]  the record of every write made to a meter, from TIME on
                          (2025-03-07, 2025-03-07T14:05, ...T14:05:09+01:00)
  check [--samples N]     the wiring check on the median of N readings (5); table or json

Options:
  --port PORT             a port number (1 is /dev/ttyS0) or a device path;
                          default: the first USB adapter; or a gateway:
                          rtu+tcp://HOST:PORT (RTU over TCP), tcp://HOST:PORT
                          (Modbus TCP), either with ?pause=MS if it needs one
  --baud RATE             1200, 2400, 4800, 9600 or 19200 (9600); on a gateway
                          its serial side's, for the timing only
  --parity P              none (2 stop bits), odd or even (1 stop bit) (none)
  --address N             the meter's address, 1..255 (1)
  --timeout MS            response timeout (1000; 100 for scan probes)
  --retries N             extra attempts of a read that got no valid reply (1; 0 for scan)
  --format F              table, json or csv (table); watch: csv or jsonl (csv)
  --yes                   do it without asking (needed when not on a terminal)
  --help, --version

Every write (set, accuracy, clear-energy, factory-init, apply) is read around and
recorded in $XDG_DATA_HOME/metermonitor/journal.jsonl (~/.local/share/...).

Exit status: 0 success; 1 no valid reply, a write not confirmed, no meter found or a
finding of diagnose; 2 bad usage or a bad job file; 3 port error; 4 check found a wiring
fault; 5 a setting of a job did not take.
)";
}

}  // namespace cli
