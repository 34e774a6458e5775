// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/HelpText.h"

#include <cstdio>
#include <iterator>

#include "core/LineSweep.h"
#include "meter/MeterMap.h"

namespace cli {

namespace {

struct CommandHelp {
    Command command;
    const char* form;      // the overview's lines: the form and what it does
    const char* details;   // more words, for the command's own help
    const char* examples;  // command lines, each with what it does
    bool usesLine;         // whether it talks to a meter, and so takes the line options
};

constexpr CommandHelp kHelp[] = {
    {Command::Ports,
     "  ports                   the serial ports found, /dev/serial/by-id names first\n",
     "Each serial port with its kernel name, its product name and whether it is a USB\n"
     "adapter. Talks to no meter. --format table, json or csv.\n",
     "  meterctl ports\n"
     "  meterctl ports --format json\n",
     false},
    {Command::Read, "  read                    the meter's settings and its 34 measured values\n",
     "Reads the settings block (0x0300, 19 registers) and the measurement block (0x0000,\n"
     "41 registers) once and decodes them as the window does: PT and CT from the settings,\n"
     "power scale 4. The baud rate and parity the settings block names are inferred\n"
     "registers: when they are not the line the meter answered on, read says so on stderr,\n"
     "marks them in the table, and json's \"line\" holds \"settings_agree\": false.\n"
     "--format table, json or csv.\n",
     "  meterctl read --port /dev/ttyUSB0\n"
     "  meterctl read --port /dev/ttyUSB0 --baud 19200 --parity even --address 7\n"
     "  meterctl read --format json            one JSON object, for jq and scripts\n"
     "  meterctl read --port rtu+tcp://192.168.1.50:4001 --address 3\n",
     true},
    {Command::Watch,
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
     "per round; a meter that fails waits 1, 2, 4 ... 60 s before its next try, so it does\n"
     "not slow the others, and the summary gives each meter's polls and failures.\n",
     "  meterctl watch --interval 1000                     once a second, csv on stdout\n"
     "  meterctl watch --interval 500 --count 20 --output feeder3.csv\n"
     "  meterctl watch --interval 1000 --format jsonl | jq .quantities.voltage_a.value\n"
     "  meterctl watch --interval 1000 --address 1,2,5      three meters on one line\n"
     "  meterctl watch --interval 1000 --listen 9464        also for Prometheus\n"
     "  meterctl watch --interval 1000 --mqtt mqtt://broker.site --ha-discovery\n",
     true},
    {Command::Scan,
     "  scan [--from 1] [--to 247] [--bauds LIST|all] [--parities LIST|all] [--first]\n"
     "                          every meter that answers, with its address, baud and parity;\n"
     "                          line settings commonest first (9600 N, 9600 E, 19200 N,\n"
     "                          19200 E, 4800 N, ...); --first stops at the first meter;\n"
     "                          Ctrl-C stops and lists the meters found so far\n",
     "Probes each address with a one-register read of 0x0300 and lists every meter that\n"
     "answers, also one that answers with an exception. Without --bauds and --parities it\n"
     "scans the line of --baud and --parity only. A probe waits --timeout (100 ms, but never\n"
     "less than the reply takes on the wire plus the silence that ends it).\n"
     "--format table, json or csv.\n",
     "  meterctl scan --to 20                              addresses 1..20 at 9600 N\n"
     "  meterctl scan --first --bauds all --parities all   find a meter at any setting\n"
     "  meterctl scan --bauds 9600,19200 --parities none,even --timeout 40\n",
     true},
    {Command::Set,
     "  set pt N | ct N         transformer ratios, 1..64000 (or 0x hex)\n"
     "  set wiring MODE         0..5 or 3p4w-unbalanced, 1p2w, 3p3w-unbalanced, 3p3w-balanced,\n"
     "                          1p3w, 3p4w-balanced\n"
     "  set address N           0..255; the meter is then read at its new address\n"
     "  set baud RATE           1200, 2400, 4800, 9600 or 19200\n"
     "  set parity P            none, odd or even\n",
     "Reads the settings, writes the one setting once and proves it with a settings read\n"
     "where the meter should then answer: at the new address, or with the port set to the\n"
     "new baud rate or parity. A write that moves the meter and goes unconfirmed is looked\n"
     "for at the new and at the old place, never sent twice. The write goes to the journal.\n",
     "  meterctl set ct 40 --port /dev/ttyUSB0                  a 200/5 A CT\n"
     "  meterctl set pt 0x64                                     PT 100\n"
     "  meterctl set wiring 3p3w-unbalanced\n"
     "  meterctl set address 7                                   then --address 7 from here on\n"
     "  meterctl set baud 19200 --address 7                      then --baud 19200\n",
     true},
    {Command::Accuracy, "  accuracy 0.5|0.2        the accuracy class\n",
     "Writes the meter's accuracy flag (0 for class 0.5, 1 for class 0.2) and reads it back.\n",
     "  meterctl accuracy 0.2 --port /dev/ttyUSB0\n", true},
    {Command::ClearEnergy, "  clear-energy [--yes]    clears the four energy totals\n",
     "Opens the meter's clear guard, zeroes the active and reactive totals, closes the guard\n"
     "and reads the totals back. Asks y/N on a terminal; off one it needs --yes.\n",
     "  meterctl clear-energy --port /dev/ttyUSB0\n"
     "  meterctl clear-energy --yes --address 7                 from a script\n",
     true},
    {Command::FactoryInit,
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
     "  meterctl factory-init --force --baud 19200 --parity even --address 7\n",
     true},
    {Command::Diagnose, "  diagnose                why the meter does not answer, and what to do\n",
     "Tells apart a port that cannot be opened, silence (wiring A/B, address, power), bytes\n"
     "that never make a valid frame (then a sweep of the baud rates and parities finds the\n"
     "meter), an adapter that echoes, a reply from another address, an exception, and\n"
     "replies slower than the timeout, and says what to do in one line.\n",
     "  meterctl diagnose --port /dev/ttyUSB0\n"
     "  meterctl diagnose --baud 4800 --address 3\n",
     true},
    {Command::Regs,
     "  regs START COUNT        raw holding registers (COUNT 1..125), START decimal or 0x hex\n",
     "Reads COUNT holding registers (function 3) from START and lists each in decimal and\n"
     "hex. Registers are numbered from 0, as on the wire; mbpoll counts from 1 unless given\n"
     "-0, so mbpoll -r 1 reads what meterctl regs 0 1 reads, and mbpoll -r 769 -c 19 the\n"
     "settings block, meterctl regs 0x0300 19 (768). --format table, json or csv.\n",
     "  meterctl regs 0x0300 19                  the settings block\n"
     "  meterctl regs 0 41 --format csv          the measurement block\n"
     "  meterctl regs 0x030A 1                   the power multiplier register\n",
     true},
    {Command::Apply,
     "  apply JOB.json          writes the job's settings that differ (any of pt, ct, wiring,\n"
     "                          address, baud, parity) in the order PT, CT, wiring, address,\n"
     "                          parity, baud, each proved by a settings read before the next\n"
     "  apply --save JOB.json   writes the meter's settings as a job\n",
     "A job is a JSON object with any of the keys pt, ct, wiring, address, baud and parity.\n"
     "A bad job stops before anything is sent (exit 2). A setting that does not take stops\n"
     "the job (exit 5); meterctl names what was written and proved and what was not.\n",
     "  meterctl apply --save site.json --port /dev/ttyUSB0    the settings of this meter\n"
     "  meterctl apply site.json --port /dev/ttyUSB1            the same on the next one\n",
     true},
    {Command::Journal,
     "  journal [--since TIME]  the record of every write made to a meter, from TIME on\n"
     "                          (2025-03-07, 2025-03-07T14:05, ...T14:05:09+01:00)\n",
     "Every write meterctl or the window makes goes to\n"
     "$XDG_DATA_HOME/metermonitor/journal.jsonl (~/.local/share/...), with the settings read\n"
     "before and after it. Talks to no meter. --format table, json or csv.\n",
     "  meterctl journal --since 2025-03-07\n"
     "  meterctl journal --format csv > writes.csv\n",
     false},
    {Command::Check,
     "  check [--samples N]     the wiring check on the median of N readings (5); table or json\n",
     "Reads both blocks N times, 200 ms apart, checks the wiring on the median reading and\n"
     "prints each finding with its figure, its limits and what to look at. Exit status 4\n"
     "when a check says fault.\n",
     "  meterctl check --port /dev/ttyUSB0\n"
     "  meterctl check --samples 9 --format json\n",
     true},
    {Command::Report,
     "  report --out FILE.pdf|FILE.html [--site S] [--meter M] [--engineer E] [--since TIME]\n"
     "         [--samples N]    a commissioning report: the fields, the meter's settings, the\n"
     "                          median of N readings (5) with its time, the wiring check, the\n"
     "                          journal's writes from TIME on (today's without it) and the polls\n",
     "The kind of file by its extension, .pdf or .html; it is written beside its name and\n"
     "renamed, so a failed run leaves no half report. A field not given is the one given\n"
     "last time (kept in $XDG_DATA_HOME/metermonitor/report.json). A meter that does not\n"
     "answer still gets a report that says so, with exit status 1.\n",
     "  meterctl report --out feeder3.pdf --site \"Substation 4\" --meter \"Feeder 3\" "
     "--engineer \"A. Chen\"\n"
     "  meterctl report --out feeder3.html --since 2025-03-07T08:00\n",
     true},
};

constexpr const char* kLineOptions =
    "  --port PORT             a port number (1 is /dev/ttyS0) or a device path;\n"
    "                          default: the first USB adapter; or a gateway:\n"
    "                          rtu+tcp://HOST:PORT (RTU over TCP), tcp://HOST:PORT\n"
    "                          (Modbus TCP), either with ?pause=MS if it needs one\n"
    "  --baud RATE             1200, 2400, 4800, 9600 or 19200 (9600); on a gateway\n"
    "                          its serial side's, for the timing only\n"
    "  --parity P              none (2 stop bits), odd or even (1 stop bit) (none)\n"
    "  --address N             the meter's address, 1..255 (1); watch, read and check\n"
    "                          take several, 1,2,5: each meter in turn (watch: the\n"
    "                          interval per round, a meter that fails waits 1, 2,\n"
    "                          4 ... 60 s before its next try; the status is the\n"
    "                          worst of the meters: the highest, 3 at once for a port\n"
    "                          error)\n"
    "  --timeout MS            response timeout (1000; 100 for scan probes)\n"
    "  --retries N             extra attempts of a read that got no valid reply (1; 0 for scan)\n";

const CommandHelp* HelpOf(Command command) {
    for (const CommandHelp& help : kHelp) {
        if (help.command == command) {
            return &help;
        }
    }
    return nullptr;
}

// What 1..247 at one line setting take when nobody answers, at each rate: the scan's own plan.
std::string ScanTimes() {
    std::string text =
        "\nAddresses 1..247 at one line setting, nobody answering, take:\n  baud        ";
    for (auto baud = std::rbegin(meter::kBaudRates); baud != std::rend(meter::kBaudRates); ++baud) {
        char rate[16];
        std::snprintf(rate, sizeof rate, "%8d  ", *baud);
        text += rate;
    }
    text.erase(text.find_last_not_of(' ') + 1);
    for (const std::uint32_t timeout : {100u, 40u}) {
        text += timeout == 100 ? "\n  default     " : "\n  --timeout 40";
        for (auto baud = std::rbegin(meter::kBaudRates); baud != std::rend(meter::kBaudRates);
             ++baud) {
            const SweepPlan plan({LineSetting{*baud, 0}}, 1, 247, timeout);
            const std::uint64_t tenths = (plan.MsFrom(0) + 50) / 100;
            char figure[32];
            std::snprintf(figure, sizeof figure, "%6llu.%llu s",
                          static_cast<unsigned long long>(tenths / 10),
                          static_cast<unsigned long long>(tenths % 10));
            text += figure;
        }
    }
    return text + "\n";
}

}  // namespace

std::string UsageText() {
    std::string text =
        "usage: meterctl COMMAND [ARGUMENTS] [OPTIONS]\n"
        "\n"
        "Talks to the power meter on an RS-485 line as its Modbus RTU master.\n"
        "\n"
        "Commands:\n";
    for (const CommandHelp& help : kHelp) {
        text += help.form;
    }
    text += "\nOptions:\n";
    text += kLineOptions;
    text +=
        "  --format F              table, json or csv (table); watch: csv or jsonl (csv)\n"
        "  --yes                   do it without asking (needed when not on a terminal)\n"
        "  --trace                 every exchange on stderr: time, bytes sent and received,\n"
        "                          round trip, what the frames say and the verdict\n"
        "  --trace-format F        text or jsonl (text), one line per exchange; turns --trace on\n"
        "  --force                 factory-init: also at a line that leaves its last steps\n"
        "                          unheard, without asking\n"
        "  --help, --version\n"
        "\n"
        "meterctl help COMMAND (or meterctl COMMAND --help) shows a command with examples.\n"
        "\n"
        "Every write (set, accuracy, clear-energy, factory-init, apply) is read around and\n"
        "recorded in $XDG_DATA_HOME/metermonitor/journal.jsonl (~/.local/share/...).\n"
        "\n"
        "Exit status: 0 success; 1 no valid reply, a write not confirmed, no meter found, a\n"
        "finding of diagnose or a report that cannot be written; 2 bad usage, a bad job file or "
        "--config file; 3 port error (missing,\n"
        "forbidden or busy, in every command; also the port of --listen); 4 check found a wiring "
        "fault; 5 a setting of a job did not take.\n";
    return text;
}

std::string CommandHelpText(Command command) {
    const CommandHelp* help = HelpOf(command);
    if (help == nullptr) {
        return UsageText();
    }
    std::string text = "meterctl " + std::string(CommandName(command)) + "\n\n" + help->form +
                       "\n" + help->details;
    if (command == Command::Scan) {
        text += ScanTimes();
    }
    if (help->usesLine) {
        text += "\nThe line:\n";
        text += kLineOptions;
    }
    text += "\nExamples:\n";
    text += help->examples;
    return text;
}

}  // namespace cli
