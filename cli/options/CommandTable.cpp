// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options/CommandTable.h"

#include <algorithm>
#include <iterator>

#include "cli/commands/CommandArguments.h"
#include "cli/commands/CommandSupport.h"
#include "cli/commands/Commands.h"
#include "cli/options/HelpText.h"
#include "cli/options/OptionTable.h"
#include "meter/MeterMap.h"

namespace cli {

namespace {

std::vector<std::string> SetWords() {
    return {"pt", "ct", "wiring", "address", "baud", "parity"};
}

std::vector<std::string> WiringWords() {
    std::vector<std::string> words;
    for (const meter::WiringMode& mode : meter::WiringModes()) {
        words.emplace_back(mode.name);
    }
    return words;
}

std::vector<std::string> AccuracyWords() {
    return {"0.5", "0.2"};
}

// apply: the job is read and checked before the port is opened; --save writes one instead.
int ReadJob(CommandRun& r) {
    if (r.options.save) {
        return kExitOk;
    }
    std::string error;
    r.job = LoadJob(r.options.job, &error);
    if (!r.job) {
        Note(error);
        return kExitUsage;
    }
    return kExitOk;
}

// assign: the job (without an address: each meter gets its own) and the report's target,
// before the port is opened.
int PrepareAssign(CommandRun& r) {
    if (!r.options.job.empty()) {
        std::string error;
        r.job = LoadJob(r.options.job, &error);
        if (!r.job) {
            Note(error);
            return kExitUsage;
        }
        if (r.job->address) {
            Note(r.options.job +
                 ": assign gives each meter its own address; leave \"address\" out of the job");
            return kExitUsage;
        }
    }
    return r.options.out.empty() ? kExitOk : CheckReportTarget(r.options);
}

// Each command's form is written once: the overview lists them all, and a command's own help
// shows its form with the details and examples.
constexpr CommandHelp kPortsHelp = {
    "  ports                   the serial ports found, /dev/serial/by-id names first\n",
    "Each serial port with its kernel name, its product name and whether it is a USB\n"
    "adapter. Talks to no meter. --format table, json or csv.\n",
    "  meterctl ports\n"
    "  meterctl ports --format json\n"};

constexpr CommandHelp kReadHelp = {
    "  read                    the meter's settings and its 34 measured values\n",
    "Reads the settings block (0x0300, 19 registers) and the measurement block (0x0000,\n"
    "41 registers) once and decodes them as the window does: PT and CT from the settings,\n"
    "power scale 4. The baud rate and parity the settings block names are inferred\n"
    "registers: when they are not the line the meter answered on, read says so on stderr,\n"
    "marks them in the table, and json's \"line\" holds \"settings_agree\": false.\n"
    "--format table, json or csv.\n",
    "  meterctl read --port /dev/ttyUSB0\n"
    "  meterctl read --port /dev/ttyUSB0 --baud 19200 --parity even --address 7\n"
    "  meterctl read --format json            one JSON object, for jq and scripts\n"
    "  meterctl read --port rtu+tcp://192.168.1.50:4001 --address 3\n"};

constexpr CommandHelp kWatchHelp = {
    "  watch --interval MS [--count N] [--output FILE] [--format csv|jsonl]\n"
    "                          one timestamped record per poll until Ctrl-C or N polls\n"
    "                          (in all, with several meters); FILE is appended to, a\n"
    "                          record cut short at its end cut away first; a write\n"
    "                          that fails stops with status 1, FILE left ending with\n"
    "                          its last whole record; --name NAME names the meter\n"
    "                          for what its polls are handed to (else the line and\n"
    "                          the address); on a terminal a live table of the meters\n"
    "                          while the records go to FILE or a pipe\n"
    "  watch --listen [HOST:]PORT\n"
    "                          also serves the last poll as Prometheus metrics on\n"
    "                          http://HOST:PORT/metrics; HOST is 127.0.0.1 unless given\n"
    "                          (0.0.0.0 or [::] for every interface, which anyone on the\n"
    "                          network can then read)\n"
    "  watch --config FILE     the options from FILE, one KEY=VALUE a line (port=/dev/ttyUSB0,\n"
    "                          interval=1000, listen=9464, ...; a flag as KEY alone), # starts\n"
    "                          a comment; options on the command line win over the file\n"
    "  watch ... --mqtt mqtt://HOST[:PORT] [--ha-discovery] [--mqtt-queue N]\n"
    "        [--mqtt-credentials FILE] [--mqtt-ca CA.pem]\n"
    "                          each poll also to an MQTT broker (mqtts:// with TLS;\n"
    "                          --mqtt-ca: its CA, else the system's) under\n"
    "                          metermonitor/METER/...; --ha-discovery adds Home\n"
    "                          Assistant's configs; up to N records (10000) wait for\n"
    "                          an absent broker; FILE holds the user name and the\n"
    "                          password on two lines (mode 600), else\n"
    "                          METERMONITOR_MQTT_USERNAME and _PASSWORD\n",
    "Each poll reads both blocks. A record is written whole as soon as it is complete, in\n"
    "the columns of the window's log (csv, the default) or as one JSON object a line\n"
    "(jsonl). A failed poll is a record too, with its reason. --interval runs from the\n"
    "start of one poll to the start of the next; 0 polls back to back. A port that goes\n"
    "away is opened again once a second. Ctrl-C ends with a summary of the polls.\n"
    "With several addresses (--address 1,2,5) the meters are polled in turn, the interval\n"
    "per round; a meter that fails waits 1, 2, 4 ... 60 s before its next try, at the end\n"
    "of a round, one such a round and without a retry once it is silent, so it does not\n"
    "slow the others, and the summary gives each meter's polls and failures.\n",
    "  meterctl watch --interval 1000                     once a second, csv on stdout\n"
    "  meterctl watch --interval 500 --count 20 --output feeder3.csv\n"
    "  meterctl watch --interval 1000 --format jsonl | jq .quantities.voltage_a.value\n"
    "  meterctl watch --interval 1000 --address 1,2,5      three meters on one line\n"
    "  meterctl watch --interval 1000 --listen 9464        also for Prometheus\n"
    "  meterctl watch --interval 1000 --mqtt mqtt://broker.site --ha-discovery\n"};

constexpr CommandHelp kScanHelp = {
    "  scan [--from 1] [--to 247] [--bauds LIST|all] [--parities LIST|all] [--first]\n"
    "       [--short-wait]\n"
    "                          every meter that answers, with its address, baud and parity;\n"
    "                          address 1 at each line setting first, then where the journal\n"
    "                          saw meters on this port, then the line settings commonest\n"
    "                          first (9600 N, 9600 E, 19200 N, 19200 E, 4800 N, ...);\n"
    "                          --first stops at the first meter; Ctrl-C stops and lists\n"
    "                          the meters found so far; prints the command that reads each\n",
    "Probes each address with a one-register read of 0x0300 and lists every meter that\n"
    "answers, also one that refuses with an exception. Without --bauds and --parities it\n"
    "scans the line of --baud and --parity only. A probe waits --timeout (100 ms, but never\n"
    "less than the reply takes on the wire plus the silence that ends it). Each place is\n"
    "probed once; the plan and its time are said before the first probe.\n"
    "Through a gateway (rtu+tcp://, tcp://) only addresses are scanned: the line settings\n"
    "are the gateway's. A probe waits 1500 ms there (--timeout), as gateways take their own\n"
    "time; exception 11 (no answer behind the gateway) is nobody there, and exception 10\n"
    "from each of the first three addresses stops the scan: the gateway has no path.\n"
    "--format table, json or csv.\n",
    "  meterctl scan --to 20                              addresses 1..20 at 9600 N\n"
    "  meterctl scan --first --bauds all --parities all   find a meter at any setting\n"
    "  meterctl scan --bauds 9600,19200 --parities none,even --timeout 40\n"
    "  meterctl scan --first --port tcp://gw:502          behind a Modbus TCP gateway\n"};

constexpr CommandHelp kSetHelp = {
    "  set pt N | ct N         transformer ratios, 1..64000 (or 0x hex)\n"
    "  set wiring MODE         0..5 or 3p4w-unbalanced, 1p2w, 3p3w-unbalanced, 3p3w-balanced,\n"
    "                          1p3w, 3p4w-balanced\n"
    "  set address N           0..255; the meter is then read at its new address\n"
    "  set baud RATE           1200, 2400, 4800, 9600 or 19200\n"
    "  set parity P            none, odd or even\n",
    "Reads the settings, writes the one setting once and proves it with a settings read\n"
    "where the meter should then answer: at the new address, or with the port set to the\n"
    "new baud rate or parity. A write that moves the meter and goes unconfirmed is looked\n"
    "for at the new and at the old place, never sent twice. A write the meter confirms but\n"
    "does not hold exits 5. The write goes to the journal.\n",
    "  meterctl set ct 40 --port /dev/ttyUSB0                  a 200/5 A CT\n"
    "  meterctl set pt 0x64                                     PT 100\n"
    "  meterctl set wiring 3p3w-unbalanced\n"
    "  meterctl set address 7                                   then --address 7 from here on\n"
    "  meterctl set baud 19200 --address 7                      then --baud 19200\n"};

constexpr CommandHelp kAccuracyHelp = {
    "  accuracy 0.5|0.2        the accuracy class\n",
    "Writes the meter's accuracy flag (0 for class 0.5, 1 for class 0.2) and reads it back.\n",
    "  meterctl accuracy 0.2 --port /dev/ttyUSB0\n"};

constexpr CommandHelp kClearEnergyHelp = {
    "  clear-energy [--yes]    clears the four energy totals\n",
    "Opens the meter's clear guard, zeroes the active and reactive totals, closes the guard\n"
    "and reads the totals back. Asks y/N on a terminal; off one it needs --yes.\n",
    "  meterctl clear-energy --port /dev/ttyUSB0\n"
    "  meterctl clear-energy --yes --address 7                 from a script\n"};

constexpr CommandHelp kFactoryInitHelp = {
    "  factory-init [--yes] [--force]\n"
    "                          factory settings; the meter then talks at address 1,\n"
    "                          9600 baud, no parity\n",
    "Nine writes: wiring 0, the energy totals cleared, the presets, then baud 9600, parity\n"
    "none and address 1, all at the line in use. Asks y/N on a terminal; off one it needs\n"
    "--yes. At another line than 9600,N,8,2 the meter moves before the last steps and\n"
    "does not hear them: meterctl then says where it will be left and how to move it to\n"
    "9600,N,8,2 first, and asks even with --yes; off a terminal it stops (exit 2) unless\n"
    "--force. Afterwards it looks for the meter at address 1, 9600,N,8,2, then where the\n"
    "steps may have left it, and prints the commands that read it there and finish.\n",
    "  meterctl factory-init --port /dev/ttyUSB0 --address 7\n"
    "  meterctl factory-init --yes --address 7                 from a script, at 9600 N\n"
    "  meterctl factory-init --force --baud 19200 --parity even --address 7\n"};

constexpr CommandHelp kDiagnoseHelp = {
    "  diagnose                why the meter does not answer, and what to do\n",
    "Tells apart a port that cannot be opened, silence (wiring A/B, address, power), bytes\n"
    "that never make a valid frame (then a sweep of the baud rates and parities finds the\n"
    "meter), an adapter that echoes, a reply from another address, an exception, and\n"
    "replies slower than the timeout, and says what to do in one line.\n",
    "  meterctl diagnose --port /dev/ttyUSB0\n"
    "  meterctl diagnose --baud 4800 --address 3\n"};

constexpr CommandHelp kRegsHelp = {
    "  regs START COUNT        raw holding registers (COUNT 1..125), START decimal or 0x hex\n",
    "Reads COUNT holding registers (function 3) from START and lists each in decimal and\n"
    "hex. Registers are numbered from 0, as on the wire; mbpoll counts from 1 unless given\n"
    "-0, so mbpoll -r 1 reads what meterctl regs 0 1 reads, and mbpoll -r 769 -c 19 the\n"
    "settings block, meterctl regs 0x0300 19 (768). --format table, json or csv.\n",
    "  meterctl regs 0x0300 19                  the settings block\n"
    "  meterctl regs 0 41 --format csv          the measurement block\n"
    "  meterctl regs 0x030A 1                   the power multiplier register\n"};

constexpr CommandHelp kApplyHelp = {
    "  apply JOB.json          writes the job's settings that differ (any of pt, ct, wiring,\n"
    "                          address, baud, parity) in the order PT, CT, wiring, address,\n"
    "                          parity, baud, each proved by a settings read before the next\n"
    "  apply --save JOB.json   writes the meter's settings as a job\n",
    "A job is a JSON object with any of the keys pt, ct, wiring, address, baud and parity.\n"
    "A bad job stops before anything is sent (exit 2). A setting that does not take stops\n"
    "the job (exit 5); meterctl names what was written and proved and what was not.\n",
    "  meterctl apply --save site.json --port /dev/ttyUSB0    the settings of this meter\n"
    "  meterctl apply site.json --port /dev/ttyUSB1            the same on the next one\n"};

constexpr CommandHelp kJournalHelp = {
    "  journal [--since TIME]  the record of every write made to a meter, from TIME on\n"
    "                          (2025-03-07, 2025-03-07T14:05, ...T14:05:09+01:00)\n",
    "Every write meterctl or the window makes goes to\n"
    "$XDG_DATA_HOME/metermonitor/journal.jsonl (~/.local/share/...), with the settings read\n"
    "before and after it. A frame meterctl sent whose end it never recorded (it was killed)\n"
    "is listed as sent, result unknown. Talks to no meter. --format table, json or csv.\n",
    "  meterctl journal --since 2025-03-07\n"
    "  meterctl journal --format csv > writes.csv\n"};

constexpr CommandHelp kCheckHelp = {
    "  check [--samples N] [--ct-secondary 1|5] [--nominal KV]\n"
    "                          the wiring check on the median of N readings (5); table or json\n",
    "Reads both blocks N times, 200 ms apart, checks the wiring on the median reading and\n"
    "prints each finding with its figure, its limits and what to look at. Exit status 4\n"
    "when a check says fault. The current checks judge by the CTs' rated secondary, 5 A\n"
    "unless --ct-secondary 1; the PT ratio by the standard voltages (GB/T 156, IEC 60038)\n"
    "unless --nominal gives the site's line voltage in kV (0.1..1000).\n",
    "  meterctl check --port /dev/ttyUSB0\n"
    "  meterctl check --samples 9 --format json\n"
    "  meterctl check --ct-secondary 1 --nominal 10\n"};

constexpr CommandHelp kReportHelp = {
    "  report --out FILE.pdf|FILE.html [--site S] [--panel P] [--meter TAG] [--maker M]\n"
    "         [--model M] [--serial N] [--engineer E] [--customer C] [--lang zh|en]\n"
    "         [--since TIME] [--all-meters] [--samples N]\n"
    "         [--ct-secondary 1|5] [--nominal KV]\n"
    "                          the meter's commissioning certificate (each meter's, after a\n"
    "                          summary page, for several --address): the verdict, the record,\n"
    "                          the median of N readings (5), the signatures; then the wiring\n"
    "                          check, the settings, the journal's writes to the meter from TIME\n"
    "                          on (today's without it) and the polls\n",
    "The kind of file by its extension, .pdf or .html; it is written beside its name and\n"
    "renamed, so a failed run leaves no half report. A field not given is the one given\n"
    "last time (kept in $XDG_DATA_HOME/metermonitor/report.json). For several meters --meter\n"
    "and --serial take one value each, separated by commas, in the order of --address;\n"
    "--maker and --model one for all or one each. Each certificate gets the next number of\n"
    "the day. A meter that does not answer still gets a certificate that says so (a row\n"
    "\"no reading\" and no certificate in a panel), with exit status 1. Its wiring check\n"
    "takes --ct-secondary and --nominal as check does.\n",
    "  meterctl report --out feeder3.pdf --site \"Substation 4\" --meter \"Feeder 3\" "
    "--engineer \"A. Chen\"\n"
    "  meterctl report --address 1,2,5 --meter F1,F2,F5 --panel P2 --out panel.pdf --lang zh\n"
    "  meterctl report --out feeder3.html --since 2025-03-07T08:00 --all-meters\n"};

constexpr CommandHelp kAssignHelp = {
    "  assign --first-address N [--at ADDR,BAUD,PARITY] [--job FILE] [--count N]\n"
    "         [--report FILE.pdf|FILE.html [--site S] [--panel P] [--meter TAGS] [--maker M]\n"
    "         [--model M] [--serial N] [--engineer E] [--customer C] [--lang zh|en]\n"
    "         [--samples N] [--ct-secondary 1|5] [--nominal KV]]\n"
    "                          new meters connected one after another, each given the next\n"
    "                          address from N (then the job), until Ctrl-C or N meters\n",
    "Waits for a meter at --at (address 1, 9600 baud, no parity: as meters are delivered),\n"
    "writes its new address and proves it with a settings read there, then writes the job's\n"
    "settings that differ (PT, CT, wiring, parity, baud, as apply takes them; no address),\n"
    "each proved, says \"connect the next meter\" (with a beep on a terminal) and waits for\n"
    "the next. A meter is written only after it answered alone: CRC errors, garbage or more\n"
    "bytes than one reply mean two meters at that address, and nothing is written. A meter\n"
    "that got its address earlier in the run is told of, never written again. Every write\n"
    "goes to the journal. A write that does not take (refused, not held) stops the run with\n"
    "the meter named (exit 5). At the end a table of the meters, and the panel report\n"
    "(meterctl report) of them: written to FILE with --report, with the record fields and\n"
    "--lang as report takes them, else its command printed.\n",
    "  meterctl assign --first-address 11                     11, 12, ... until Ctrl-C\n"
    "  meterctl assign --first-address 11 --count 4 --job site.json --report panel.pdf\n"
    "  meterctl assign --first-address 20 --at 5,19200,even   meters delivered at address 5\n"};

const std::vector<CommandRow>& Rows() {
    static const std::vector<CommandRow> rows = {
        {.name = "ports",
         .command = Command::Ports,
         .formats = {OutputFormat::Table, OutputFormat::Json, OutputFormat::Csv},
         .line = Line::None,
         .help = kPortsHelp,
         .run = [](CommandRun& r) { return RunPorts(r.options); }},
        {.name = "read",
         .command = Command::Read,
         .formats = {OutputFormat::Table, OutputFormat::Json, OutputFormat::Csv},
         .severalMeters = true,
         .help = kReadHelp,
         .run = [](CommandRun& r) { return RunRead(r.options, r.Session()); }},
        {.name = "watch",
         .command = Command::Watch,
         .formats = {OutputFormat::Csv, OutputFormat::Jsonl},
         .severalMeters = true,
         .help = kWatchHelp,
         .run = [](CommandRun& r) { return RunWatch(r.options, r.Session()); }},
        {.name = "scan",
         .command = Command::Scan,
         .formats = {OutputFormat::Table, OutputFormat::Json, OutputFormat::Csv},
         .help = kScanHelp,
         .moreDetails = ScanTimes,
         .run = [](CommandRun& r) { return RunScan(r.options, r.Session()); }},
        {.name = "set",
         .command = Command::Set,
         .arguments = 2,
         .formats = {OutputFormat::Table},
         .help = kSetHelp,
         .takeArguments = TakeSetArguments,
         .argumentOffers = {{0, "", {Offer::Kind::Words, SetWords}},
                            {1, "wiring", {Offer::Kind::Words, WiringWords}},
                            {1, "baud", {Offer::Kind::Words, BaudWords}},
                            {1, "parity", {Offer::Kind::Words, ParityWords}}},
         .run = [](CommandRun& r) { return RunSet(r.options, r.Session(), *r.journal); }},
        {.name = "accuracy",
         .command = Command::Accuracy,
         .arguments = 1,
         .formats = {OutputFormat::Table},
         .help = kAccuracyHelp,
         .takeArguments = TakeAccuracyArgument,
         .argumentOffers = {{0, "", {Offer::Kind::Words, AccuracyWords}}},
         .run = [](CommandRun& r) { return RunAccuracy(r.options, r.Session(), *r.journal); }},
        {.name = "clear-energy",
         .command = Command::ClearEnergy,
         .formats = {OutputFormat::Table},
         .help = kClearEnergyHelp,
         .run = [](CommandRun& r) { return RunClearEnergy(r.options, r.Session(), *r.journal); }},
        {.name = "factory-init",
         .command = Command::FactoryInit,
         .formats = {OutputFormat::Table},
         .help = kFactoryInitHelp,
         .run = [](CommandRun& r) { return RunFactoryInit(r.options, r.Session(), *r.journal); }},
        {.name = "diagnose",
         .command = Command::Diagnose,
         .formats = {OutputFormat::Table},
         .line = Line::OpensItself,
         .help = kDiagnoseHelp,
         .run = [](CommandRun& r) { return RunDiagnose(r.options, r.Session(), r.device); }},
        {.name = "regs",
         .command = Command::Regs,
         .arguments = 2,
         .formats = {OutputFormat::Table, OutputFormat::Json, OutputFormat::Csv},
         .help = kRegsHelp,
         .takeArguments = TakeRegsArguments,
         .run = [](CommandRun& r) { return RunRegs(r.options, r.Session()); }},
        {.name = "apply",
         .command = Command::Apply,
         .arguments = 1,
         .formats = {OutputFormat::Table},
         .help = kApplyHelp,
         .takeArguments = TakeApplyArgument,
         .argumentOffers = {{0, "", {Offer::Kind::JobFiles}}},
         .prepare = ReadJob,
         .run =
             [](CommandRun& r) {
                 return RunApply(r.options, r.Session(), *r.journal, r.job ? &*r.job : nullptr);
             }},
        {.name = "journal",
         .command = Command::Journal,
         .formats = {OutputFormat::Table, OutputFormat::Json, OutputFormat::Csv},
         .line = Line::None,
         .help = kJournalHelp,
         .run = [](CommandRun& r) { return RunJournal(r.options); }},
        {.name = "check",
         .command = Command::Check,
         .formats = {OutputFormat::Table, OutputFormat::Json},
         .severalMeters = true,
         .help = kCheckHelp,
         .run = [](CommandRun& r) { return RunCheck(r.options, r.Session()); }},
        {.name = "report",
         .command = Command::Report,
         .formats = {OutputFormat::Table},
         .severalMeters = true,
         .help = kReportHelp,
         .prepare = [](CommandRun& r) { return CheckReportTarget(r.options); },
         .run = [](CommandRun& r) { return RunReport(r.options, r.Session()); }},
        {.name = "assign",
         .command = Command::Assign,
         .formats = {OutputFormat::Table},
         .help = kAssignHelp,
         .prepare = PrepareAssign,
         .run =
             [](CommandRun& r) {
                 return RunAssign(r.options, r.Session(), *r.journal, r.job ? &*r.job : nullptr);
             }},
    };
    return rows;
}

}  // namespace

std::span<const CommandRow> CommandRows() {
    return Rows();
}

const CommandRow& RowOf(Command command) {
    const std::vector<CommandRow>& rows = Rows();
    return *std::find_if(rows.begin(), rows.end(),
                         [&](const CommandRow& row) { return row.command == command; });
}

const CommandRow* CommandNamed(std::string_view word) {
    const std::vector<CommandRow>& rows = Rows();
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const CommandRow& r) { return r.name == word; });
    return row == rows.end() ? nullptr : &*row;
}

}  // namespace cli
