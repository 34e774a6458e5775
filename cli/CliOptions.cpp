// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliOptions.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <string_view>

#include "cli/CommandArguments.h"
#include "cli/MqttSettings.h"
#include "cli/OptionValues.h"
#include "cli/SinkOptions.h"
#include "core/ReadingFields.h"
#include "format/Time.h"
#include "meter/MeterMap.h"
#include "report/ReportFile.h"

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
    Force,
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
    Listen,
    Config,
    Trace,
    TraceFormat,
    Out,
    Site,
    MeterName,
    Engineer,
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
    {"--force", Opt::Force, false},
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
    {"--listen", Opt::Listen, true},
    {"--config", Opt::Config, true},
    {"--out", Opt::Out, true},
    {"--site", Opt::Site, true},
    {"--meter", Opt::MeterName, true},
    {"--engineer", Opt::Engineer, true},
    {"--help", Opt::Help, false},
    {"-h", Opt::Help, false},
    {"--version", Opt::Version, false},
    {"--trace", Opt::Trace, false},
    {"--trace-format", Opt::TraceFormat, true},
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
    {"report", Command::Report, 0},
};

// The commands an option belongs to; the line options belong to all.
bool OptionFits(Opt option, Command command) {
    switch (option) {
        case Opt::Yes:
            return command == Command::ClearEnergy || command == Command::FactoryInit;
        case Opt::Force:
            return command == Command::FactoryInit;
        case Opt::Interval:
        case Opt::Count:
        case Opt::Output:
        case Opt::Name:
        case Opt::Listen:
        case Opt::Config:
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
            return command == Command::Journal || command == Command::Report;
        case Opt::Save:
            return command == Command::Apply;
        case Opt::Samples:
            return command == Command::Check || command == Command::Report;
        case Opt::Out:
        case Opt::Site:
        case Opt::MeterName:
        case Opt::Engineer:
            return command == Command::Report;
        default:
            return true;
    }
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
            // Several are checked against the command once it is known.
            const auto addresses = List(value, {}, [](std::string_view one) {
                const std::optional<long long> address = Decimal(one, 1, 255);
                return address ? std::optional<int>(static_cast<int>(*address)) : std::nullopt;
            });
            if (!addresses || value == "all") {
                return bad + "takes 1..255, or for watch, read and check several separated " +
                       "by commas (0 is the broadcast address, which no meter answers)";
            }
            o.addresses.assign(addresses->begin(), addresses->end());
            o.address = o.addresses.front();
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
        case Opt::Out:
            if (!report::FileKindOfPath(value)) {
                return bad + "takes a file name ending in .pdf or .html, not '" + value + "'";
            }
            o.out = value;
            return {};
        case Opt::Site:
            o.site = value;
            return {};
        case Opt::MeterName:
            o.meterName = value;
            return {};
        case Opt::Engineer:
            o.engineer = value;
            return {};
        case Opt::Yes:
            o.yes = true;
            return {};
        case Opt::Force:
            o.force = true;
            return {};
        case Opt::Trace:
            o.trace = true;
            return {};
        case Opt::TraceFormat:
            if (value == "text") {
                o.traceFormat = TraceFormat::Text;
            } else if (value == "jsonl") {
                o.traceFormat = TraceFormat::Jsonl;
            } else {
                return bad + "takes text or jsonl, not '" + value + "'";
            }
            o.trace = true;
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
        case Opt::Listen: {
            const std::optional<ListenAddress> address = ListenAddressOf(value);
            if (!address) {
                return bad + "takes PORT (on loopback), HOST:PORT or [IPv6]:PORT, the port " +
                       "1..65535, not '" + value + "'";
            }
            o.listen = *address;
            return {};
        }
        case Opt::Config:
            // The file itself is read before the command line is parsed (cli/ConfigFile.h).
            if (value.empty()) {
                return bad + "takes a file name";
            }
            o.config = value;
            return {};
        case Opt::Help:
        case Opt::Version:
            return {};
    }
    return {};
}

const OptionSpec* SpecOf(std::string_view name) {
    const auto spec = std::find_if(std::begin(kOptions), std::end(kOptions),
                                   [&](const OptionSpec& s) { return s.name == name; });
    return spec == std::end(kOptions) ? nullptr : &*spec;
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

OptionUse UseOfOption(Command command, std::string_view name) {
    const OptionSpec* spec = SpecOf(name);
    if (spec == nullptr || spec->id == Opt::Help || spec->id == Opt::Version) {
        return OptionUse::Unknown;
    }
    if (!OptionFits(spec->id, command)) {
        return OptionUse::NotForCommand;
    }
    return spec->takesValue ? OptionUse::Valued : OptionUse::Flag;
}

std::string CheckOption(Command command, std::string_view name, const std::string& value) {
    const OptionSpec* spec = SpecOf(name);
    if (spec == nullptr || UseOfOption(command, name) == OptionUse::Unknown) {
        return "unknown option " + std::string(name);
    }
    if (!OptionFits(spec->id, command)) {
        return std::string(name) + " is not an option of this command";
    }
    CliOptions scratch;
    scratch.command = command;
    return TakeOption(spec->id, spec->name, value, scratch);
}

const char* CommandName(Command command) {
    for (const CommandSpec& spec : kCommands) {
        if (spec.command == command) {
            return spec.name.data();
        }
    }
    return "";
}

ParseOutcome ParseCommandLine(const std::vector<std::string>& arguments) {
    std::vector<std::pair<const OptionSpec*, std::string>> given;
    std::vector<std::string> words;
    bool help = false;
    bool version = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // No option starts with a digit: "-1" is a value (set ct -1), for its own message.
        if (arg.size() < 2 || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9')) {
            words.push_back(arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string_view name = std::string_view(arg).substr(0, equals);
        const OptionSpec* spec = SpecOf(name);
        if (spec == nullptr) {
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
        given.emplace_back(spec, std::move(value));
    }
    ParseOutcome outcome;
    const auto commandNamed = [](const std::string& word) {
        return std::find_if(std::begin(kCommands), std::end(kCommands),
                            [&](const CommandSpec& c) { return c.name == word; });
    };
    // help COMMAND; --help after a command asks about that command, else about them all.
    const bool helpWord = !words.empty() && words[0] == "help";
    if (helpWord && !help && !version && words.size() > 2) {
        return Error("help takes one command, not " + std::to_string(words.size() - 1));
    }
    if (help || version || helpWord) {
        outcome.kind = help || helpWord ? ParseOutcome::Kind::Help : ParseOutcome::Kind::Version;
        const std::size_t asked = helpWord ? 1 : 0;
        if (words.size() > asked) {
            const auto spec = commandNamed(words[asked]);
            if (spec != std::end(kCommands)) {
                outcome.helpOn = spec->command;
            } else if (helpWord && words[asked] != "help") {
                return Error("unknown command '" + words[asked] +
                             "'; meterctl --help lists the commands");
            }
        }
        return outcome;
    }
    if (words.empty()) {
        return Error("no command given; meterctl --help lists the commands");
    }
    const auto spec = commandNamed(words[0]);
    if (spec == std::end(kCommands)) {
        return Error("unknown command '" + words[0] + "'; meterctl --help lists the commands");
    }
    CliOptions& o = outcome.options;
    o.command = spec->command;
    const std::vector<std::string> args(words.begin() + 1, words.end());
    if (static_cast<int>(args.size()) != spec->arguments) {
        return Error(std::string(spec->name) + " takes " + std::to_string(spec->arguments) +
                     " argument" + (spec->arguments == 1 ? "" : "s") + ", not " +
                     std::to_string(args.size()) + "; meterctl help " + std::string(spec->name) +
                     " shows its form");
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
    if (o.addresses.size() > 1 && o.command != Command::Watch && o.command != Command::Read &&
        o.command != Command::Check) {
        return Error(std::string(spec->name) + " takes one --address; several are for watch, " +
                     "read and check");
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
    if (o.command == Command::Report && o.out.empty()) {
        return Error("report needs --out FILE.pdf or --out FILE.html");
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

}  // namespace cli
