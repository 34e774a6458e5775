// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// What meterctl was asked to do, parsed and checked; nothing here touches a port.

enum class Command {
    Ports,
    Read,
    Watch,
    Scan,
    Set,
    Accuracy,
    ClearEnergy,
    FactoryInit,
    Diagnose,
    Regs,
    Journal,
    Apply,
    Check,
    Report,
    Assign,
};

enum class OutputFormat { Table, Json, Csv, Jsonl };

// How --trace tells each exchange on stderr: a line for people, or a JSON object per line.
enum class TraceFormat { Text, Jsonl };

// The setting a `set` command (or accuracy, or a job) writes.
enum class SetTarget { Pt, Ct, Wiring, Address, Baud, Parity, Accuracy };

// Where watch serves /metrics.
struct ListenAddress {
    std::string host = "127.0.0.1";
    int port = 0;
};

struct CliOptions {
    Command command = Command::Read;

    // The line: the port as given (a number or a device path; empty: the first USB adapter),
    // the baud rate, the parity index (0 none, 1 odd, 2 even) and the meter's address.
    std::string port;
    int baud = 9600;
    int parity = 0;
    std::uint8_t address = 1;
    // Every address of --address in the order given, `address` first; several only for
    // watch, read, check and report.
    std::vector<std::uint8_t> addresses{1};
    std::optional<std::uint32_t> timeoutMs;
    std::optional<int> retries;
    OutputFormat format = OutputFormat::Table;
    bool yes = false;
    bool force = false;  // factory-init: also when its last steps will go unheard, unasked
    bool trace = false;  // every exchange on stderr
    TraceFormat traceFormat = TraceFormat::Text;

    // watch
    std::uint32_t intervalMs = 0;
    std::optional<long long> count;
    std::string output;
    std::string name;  // the meter's id where polls are handed on; empty: line and address
    std::optional<ListenAddress> listen;
    std::string config;  // the file the options came from, if any
    // watch --mqtt: the broker's URL, the CA file for mqtts://, the file of the user name and
    // password, Home Assistant discovery, and how many records wait for an absent broker
    std::string mqttUrl;
    std::string mqttCa;
    std::string mqttCredentials;
    bool haDiscovery = false;
    std::size_t mqttQueue = 10000;

    // scan: empty lists mean the --baud and --parity of the line
    int from = 1;
    int to = 247;
    std::vector<int> bauds;
    std::vector<int> parities;
    bool first = false;      // stop at the first meter that answers
    bool shortWait = false;  // quick probes, gone back over on stray bytes

    // set, accuracy
    SetTarget target = SetTarget::Pt;
    unsigned value = 0;         // the ratio, wiring code, address, baud rate or parity index
    std::uint8_t accuracy = 0;  // the meter's flag: 0 class 0.5, 1 class 0.2

    // check, report: readings whose median is checked; the CT's rated secondary (A) and the
    // site's nominal line voltage (kV, 0: the standard voltages) the check judges by
    int samples = 5;
    double ctSecondary = 5.0;
    double nominalKv = 0.0;

    // report: the file (its kind by the extension) and the fields of the record; a field not
    // given is the one given last time. The meter's tag and nameplate fields take one value
    // for every meter of --address, or one each separated by commas.
    std::string out;
    struct RecordOptions {
        std::optional<std::string> site;
        std::optional<std::string> panel;
        std::optional<std::string> tag;
        std::optional<std::string> maker;
        std::optional<std::string> model;
        std::optional<std::string> serial;
        std::optional<std::string> engineer;
        std::optional<std::string> customer;
    } record;
    std::optional<std::string> lang;  // "zh" or "en"; none: the locale's
    bool allMeters = false;           // the journal's writes to every meter

    // regs
    std::uint16_t start = 0;
    std::uint16_t registers = 1;

    // journal, report: the lines from this time on (milliseconds since the epoch)
    std::optional<std::int64_t> sinceMs;

    // apply: the job file, and whether the meter's settings are saved as one
    std::string job;
    bool save = false;

    // assign: the address the first meter gets, and where new meters answer until they have
    // theirs (address 1, 9600 baud, no parity, as delivered, unless given); --job and --count
    // (meters) as well, and --out for the panel report (--report FILE).
    struct Place {
        std::uint8_t address = 1;
        int baud = 9600;
        int parity = 0;
    };
    std::optional<std::uint8_t> firstAddress;
    Place waitAt;

    // The response timeout: 1000 ms, 100 ms for scan probes, unless given.
    std::uint32_t Timeout() const;
    // Extra attempts of a read: 1, none for scan probes (the scan would take twice as long),
    // unless given. Writes are never repeated.
    int Retries() const;
    // The bauds and parities a scan goes through (in the order of core/LineSweep.h).
    std::vector<int> ScanBauds() const;
    std::vector<int> ScanParities() const;
};

struct ParseOutcome {
    enum class Kind { Run, Help, Version, Error };
    Kind kind = Kind::Error;
    CliOptions options;
    std::string error;              // for Error: what is wrong, in one line
    std::optional<Command> helpOn;  // for Help: the command asked about (help COMMAND,
                                    // COMMAND --help); none: the overview
};

ParseOutcome ParseCommandLine(const std::vector<std::string>& arguments);

// A long option ("--port") as a configuration file gives it: unknown, known but not one of
// `command`'s, a flag or one that takes a value.
enum class OptionUse { Unknown, NotForCommand, Flag, Valued };
OptionUse UseOfOption(Command command, std::string_view name);
// What ParseCommandLine would say of this one option and its value; empty when both are good.
std::string CheckOption(Command command, std::string_view name, const std::string& value);

// The word of a command on the command line: "factory-init".
const char* CommandName(Command command);

// The parity index of "none", "odd" or "even" (core/ReadingFields.h names them).
std::optional<int> ParityOfName(const std::string& name);

}  // namespace cli
