// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl's command line: what each form sets, and the message of each bad one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/options/CliOptions.h"
#include "cli/options/CommandTable.h"
#include "cli/options/HelpText.h"
#include "cli/options/OptionTable.h"

using namespace cli;

namespace {

using Args = std::vector<std::string>;

struct Accepted {
    Args args;
    std::function<void(const CliOptions&)> check;
};

TEST(CliOptions, AcceptedFormsSetTheirFields) {
    const Accepted rows[] = {
        {{"read"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.command, Command::Read);
             EXPECT_EQ(o.port, "");
             EXPECT_EQ(o.baud, 9600);
             EXPECT_EQ(o.parity, 0);
             EXPECT_EQ(o.address, 1);
             EXPECT_EQ(o.Timeout(), 1000u);
             EXPECT_EQ(o.Retries(), 1);
             EXPECT_EQ(o.format, OutputFormat::Table);
         }},
        {{"--port=/dev/ttyUSB3", "read", "--baud", "19200", "--parity", "even", "--address", "255",
          "--timeout", "40", "--retries=0", "--format", "json"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.port, "/dev/ttyUSB3");
             EXPECT_EQ(o.baud, 19200);
             EXPECT_EQ(o.parity, 2);
             EXPECT_EQ(o.address, 255);
             EXPECT_EQ(o.Timeout(), 40u);
             EXPECT_EQ(o.Retries(), 0);
             EXPECT_EQ(o.format, OutputFormat::Json);
         }},
        {{"scan", "--baud", "4800", "--parity", "odd"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.Timeout(), 100u);
             EXPECT_EQ(o.Retries(), 0);
             EXPECT_EQ(o.from, 1);
             EXPECT_EQ(o.to, 247);
             EXPECT_EQ(o.ScanBauds(), (std::vector<int>{4800}));
             EXPECT_EQ(o.ScanParities(), (std::vector<int>{1}));
         }},
        {{"scan", "--bauds", "all", "--parities", "even,none,even", "--from", "3", "--to", "3",
          "--retries", "2"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.ScanBauds(), (std::vector<int>{1200, 2400, 4800, 9600, 19200}));
             EXPECT_EQ(o.ScanParities(), (std::vector<int>{2, 0}));
             EXPECT_EQ(o.from, 3);
             EXPECT_EQ(o.to, 3);
             EXPECT_EQ(o.Retries(), 2);
         }},
        {{"scan", "--bauds", "19200,1200", "--parities", "all", "--timeout", "40"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.ScanBauds(), (std::vector<int>{19200, 1200}));
             EXPECT_EQ(o.ScanParities(), (std::vector<int>{0, 1, 2}));
             EXPECT_EQ(o.Timeout(), 40u);
         }},
        {{"watch", "--interval", "0"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.command, Command::Watch);
             EXPECT_EQ(o.intervalMs, 0u);
             EXPECT_EQ(o.format, OutputFormat::Csv);
             EXPECT_FALSE(o.count.has_value());
         }},
        {{"watch", "--interval", "250", "--count", "5", "--output", "log.jsonl", "--format",
          "jsonl", "--name", "feeder-3"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.intervalMs, 250u);
             EXPECT_EQ(o.count, 5);
             EXPECT_EQ(o.output, "log.jsonl");
             EXPECT_EQ(o.format, OutputFormat::Jsonl);
             EXPECT_EQ(o.name, "feeder-3");
         }},
        {{"watch", "--interval", "0", "--address", "1,2,5,2"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.addresses, (std::vector<std::uint8_t>{1, 2, 5}));
             EXPECT_EQ(o.address, 1);
         }},
        {{"check", "--address", "7,3"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.addresses, (std::vector<std::uint8_t>{7, 3}));
             EXPECT_EQ(o.address, 7);
         }},
        {{"set", "pt", "64000", "--address", "9"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.addresses, (std::vector<std::uint8_t>{9}));
             EXPECT_EQ(o.address, 9);
         }},
        {{"set", "pt", "64000"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.target, SetTarget::Pt);
             EXPECT_EQ(o.value, 64000u);
         }},
        {{"set", "ct", "1"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.target, SetTarget::Ct);
             EXPECT_EQ(o.value, 1u);
         }},
        {{"set", "pt", "0x64"}, [](const CliOptions& o) { EXPECT_EQ(o.value, 100u); }},
        {{"set", "ct", "0xFA00"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.target, SetTarget::Ct);
             EXPECT_EQ(o.value, 64000u);
         }},
        {{"set", "wiring", "1p2w"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.target, SetTarget::Wiring);
             EXPECT_EQ(o.value, 1u);
         }},
        {{"set", "wiring", "3p4w-balanced"}, [](const CliOptions& o) { EXPECT_EQ(o.value, 5u); }},
        {{"set", "wiring", "3"}, [](const CliOptions& o) { EXPECT_EQ(o.value, 3u); }},
        {{"set", "address", "0"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.target, SetTarget::Address);
             EXPECT_EQ(o.value, 0u);
         }},
        {{"set", "baud", "1200"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.target, SetTarget::Baud);
             EXPECT_EQ(o.value, 1200u);
         }},
        {{"set", "parity", "odd"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.target, SetTarget::Parity);
             EXPECT_EQ(o.value, 1u);
         }},
        {{"accuracy", "0.2"}, [](const CliOptions& o) { EXPECT_EQ(o.accuracy, 1); }},
        {{"accuracy", "0.5"}, [](const CliOptions& o) { EXPECT_EQ(o.accuracy, 0); }},
        {{"clear-energy", "--yes"}, [](const CliOptions& o) { EXPECT_TRUE(o.yes); }},
        {{"factory-init"},
         [](const CliOptions& o) {
             EXPECT_FALSE(o.yes);
             EXPECT_FALSE(o.force);
         }},
        {{"factory-init", "--force"}, [](const CliOptions& o) { EXPECT_TRUE(o.force); }},
        {{"regs", "0x030a", "1"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.start, 0x030A);
             EXPECT_EQ(o.registers, 1);
         }},
        {{"regs", "65411", "125", "--format", "csv"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.start, 65411);
             EXPECT_EQ(o.registers, 125);
             EXPECT_EQ(o.format, OutputFormat::Csv);
         }},
        {{"ports", "--format", "json"},
         [](const CliOptions& o) { EXPECT_EQ(o.command, Command::Ports); }},
        {{"scan", "--first"}, [](const CliOptions& o) { EXPECT_TRUE(o.first); }},
        {{"scan"}, [](const CliOptions& o) { EXPECT_FALSE(o.first); }},
        {{"journal"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.command, Command::Journal);
             EXPECT_FALSE(o.sinceMs.has_value());
         }},
        {{"journal", "--since", "1970-01-01T00:00:01Z", "--format", "csv"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.sinceMs, 1000);
             EXPECT_EQ(o.format, OutputFormat::Csv);
         }},
        {{"apply", "job.json"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.command, Command::Apply);
             EXPECT_EQ(o.job, "job.json");
             EXPECT_FALSE(o.save);
         }},
        {{"apply", "--save", "out.json", "--address", "4"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.job, "out.json");
             EXPECT_TRUE(o.save);
             EXPECT_EQ(o.address, 4);
         }},
        {{"check"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.command, Command::Check);
             EXPECT_EQ(o.samples, 5);
             EXPECT_EQ(o.format, OutputFormat::Table);
             EXPECT_EQ(o.Timeout(), 1000u);
             EXPECT_EQ(o.Retries(), 1);
             EXPECT_EQ(o.ctSecondary, 5.0);
             EXPECT_EQ(o.nominalKv, 0.0);
         }},
        {{"check", "--ct-secondary", "1", "--nominal", "0.69"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.ctSecondary, 1.0);
             EXPECT_EQ(o.nominalKv, 0.69);
         }},
        {{"report", "--out", "r.pdf", "--ct-secondary", "5", "--nominal", "110"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.ctSecondary, 5.0);
             EXPECT_EQ(o.nominalKv, 110.0);
         }},
        {{"check", "--samples", "1", "--format", "json"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.samples, 1);
             EXPECT_EQ(o.format, OutputFormat::Json);
         }},
        {{"report", "--out", "panel.pdf", "--address", "1,2,5", "--meter", "F1, F2,F5", "--maker",
          "Korvex", "--panel", "P2", "--customer", "", "--lang", "zh", "--all-meters"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.addresses, (std::vector<std::uint8_t>{1, 2, 5}));
             EXPECT_EQ(o.record.tag, "F1, F2,F5");
             EXPECT_EQ(o.record.maker, "Korvex");
             EXPECT_EQ(o.record.panel, "P2");
             EXPECT_EQ(o.record.customer, "");
             EXPECT_FALSE(o.record.site.has_value());
             EXPECT_EQ(o.lang, "zh");
             EXPECT_TRUE(o.allMeters);
         }},
        // One meter's tag whole, commas and all.
        {{"report", "--out", "r.html", "--meter", "Feeder 3, north"},
         [](const CliOptions& o) {
             EXPECT_EQ(o.record.tag, "Feeder 3, north");
             EXPECT_FALSE(o.lang.has_value());
             EXPECT_FALSE(o.allMeters);
         }},
    };
    for (const Accepted& row : rows) {
        std::string joined;
        for (const std::string& a : row.args) {
            joined += a + " ";
        }
        SCOPED_TRACE(joined);
        const ParseOutcome outcome = ParseCommandLine(row.args);
        ASSERT_EQ(outcome.kind, ParseOutcome::Kind::Run) << outcome.error;
        row.check(outcome.options);
    }
}

TEST(CliOptions, HelpAndVersionWinOverEverythingElse) {
    EXPECT_EQ(ParseCommandLine({"read", "--baud", "7", "--help"}).kind, ParseOutcome::Kind::Help);
    EXPECT_EQ(ParseCommandLine({"-h"}).kind, ParseOutcome::Kind::Help);
    EXPECT_EQ(ParseCommandLine({"--version", "bogus"}).kind, ParseOutcome::Kind::Version);
}

TEST(CliOptions, HelpOfOneCommandOrOfAll) {
    const struct {
        Args args;
        std::optional<Command> on;
    } rows[] = {
        {{"--help"}, std::nullopt},
        {{"help"}, std::nullopt},
        {{"help", "help"}, std::nullopt},
        {{"bogus", "--help"}, std::nullopt},
        {{"help", "regs"}, Command::Regs},
        {{"help", "factory-init"}, Command::FactoryInit},
        {{"regs", "--help"}, Command::Regs},
        {{"watch", "-h"}, Command::Watch},  // without the --interval it would need
        {{"set", "ct", "--help"}, Command::Set},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args.empty() ? "" : row.args[0] + " " + row.args.back());
        const ParseOutcome outcome = ParseCommandLine(row.args);
        ASSERT_EQ(outcome.kind, ParseOutcome::Kind::Help) << outcome.error;
        EXPECT_EQ(outcome.helpOn, row.on);
    }
}

// The words of an example's command line, a "quoted phrase" as one.
Args ExampleWords(const std::string& text) {
    Args args;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (word.front() == '"') {
            while (word.size() < 2 || word.back() != '"') {
                std::string more;
                if (!(words >> more)) {
                    break;
                }
                word += " " + more;
            }
            word = word.substr(1, word.size() - 2);
        }
        args.push_back(word);
    }
    return args;
}

// Each command's help carries examples; every one of them is a command line meterctl takes,
// so an option renamed or a form changed cannot leave a stale example behind.
TEST(CliHelp, EveryExampleIsACommandLineThatParses) {
    for (const CommandRow& row : CommandRows()) {
        const Command command = row.command;
        SCOPED_TRACE(CommandName(command));
        const std::string help = CommandHelpText(command);
        const std::size_t examples = help.find("\nExamples:\n");
        ASSERT_NE(examples, std::string::npos) << help;
        std::istringstream in(help.substr(examples + 11));
        int count = 0;
        for (std::string line; std::getline(in, line);) {
            // "  meterctl ARGS   what it does", or "  meterctl ARGS | jq ..."
            ASSERT_EQ(line.rfind("  meterctl ", 0), 0u) << line;
            std::string text = line.substr(11);
            text = text.substr(0, std::min(text.find("  "), text.find(" |")));
            text = text.substr(0, text.find(" >"));
            const ParseOutcome outcome = ParseCommandLine(ExampleWords(text));
            EXPECT_EQ(outcome.kind, ParseOutcome::Kind::Run) << text << ": " << outcome.error;
            EXPECT_EQ(outcome.options.command, command) << text;
            ++count;
        }
        EXPECT_GE(count, 1);
        // The form as the overview gives it, from the same text.
        const std::string form = help.substr(help.find("\n\n") + 2, 24);
        EXPECT_NE(UsageText().find(form), std::string::npos) << form;
    }
    EXPECT_NE(CommandHelpText(Command::Regs).find("mbpoll -r 1 reads what meterctl regs 0 1 reads"),
              std::string::npos);
}

// The long options a text names.
std::set<std::string> OptionsNamed(const std::string& text) {
    std::set<std::string> names;
    const std::regex option("--[a-z][a-z-]*");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it) {
        names.insert(it->str());
    }
    return names;
}

// A row shadowed by another of the same name, or a command without its row, would be taken
// for something else; an option its command's help does not tell, or a help naming an option
// its command refuses, would mislead.
TEST(CliTables, EachCommandAndOptionOnceAndToldWhereItApplies) {
    std::set<std::string> commandNames;
    for (int c = 0; c <= static_cast<int>(Command::Report); ++c) {
        const Command command = static_cast<Command>(c);
        const auto rows =
            std::count_if(CommandRows().begin(), CommandRows().end(),
                          [&](const CommandRow& row) { return row.command == command; });
        EXPECT_EQ(rows, 1) << c;
        EXPECT_EQ(RowOf(command).command, command);
        EXPECT_TRUE(commandNames.insert(CommandName(command)).second) << CommandName(command);
        EXPECT_FALSE(RowOf(command).formats.empty()) << CommandName(command);
    }
    std::set<std::string_view> optionNames;
    for (const OptionRow& row : OptionRows()) {
        EXPECT_TRUE(optionNames.insert(row.name).second) << row.name;
        if (!row.alias.empty()) {
            EXPECT_TRUE(optionNames.insert(row.alias).second) << row.alias;
        }
        EXPECT_EQ(OptionNamed(row.name), &row);
        EXPECT_NE(UsageText().find(std::string(row.name)), std::string::npos) << row.name;
    }
    for (const CommandRow& command : CommandRows()) {
        SCOPED_TRACE(command.name);
        const std::string help = CommandHelpText(command.command);
        for (const std::string& name : OptionsNamed(help)) {
            const OptionUse use = UseOfOption(command.command, name);
            EXPECT_TRUE(use == OptionUse::Flag || use == OptionUse::Valued) << name;
        }
        for (const OptionRow& option : OptionRows()) {
            if (option.commands != kEveryCommand && Takes(option.commands, command.command)) {
                EXPECT_NE(help.find(std::string(option.name)), std::string::npos) << option.name;
            }
        }
    }
}

TEST(CliOptions, BadFormsNameWhatIsWrong) {
    const struct {
        Args args;
        const char* message;
    } rows[] = {
        {{}, "no command"},
        {{"bogus"}, "unknown command 'bogus'"},
        {{"read", "--bogus"}, "unknown option --bogus"},
        {{"read", "--baud", "7"}, "--baud takes 1200, 2400, 4800, 9600 or 19200, not '7'"},
        {{"read", "--baud", "115200"}, "not '115200'"},
        {{"read", "--parity", "mark"}, "--parity takes none, odd or even"},
        {{"read", "--address", "0"}, "broadcast"},
        {{"read", "--address", "256"}, "--address takes 1..255"},
        {{"read", "--address", "+3"}, "--address takes 1..255"},
        {{"read", "--address", "1,,2"},
         "--address takes 1..255, or for watch, read, check and report"},
        {{"report", "--out", "r.pdf", "--lang", "fr"}, "--lang takes zh or en, not 'fr'"},
        {{"check", "--lang", "zh"}, "--lang is not an option of check"},
        {{"report", "--out", "r.pdf", "--address", "1,2", "--meter", "F1"},
         "--meter takes one value for each meter of --address (2), separated by commas"},
        {{"report", "--out", "r.pdf", "--address", "1,2", "--serial", "A,B,C"},
         "--serial takes one value for each meter of --address (2)"},
        {{"read", "--address", "1,0"}, "broadcast"},
        {{"read", "--address", "all"}, "--address takes 1..255"},
        {{"set", "pt", "5", "--address", "1,2"}, "set takes one --address"},
        {{"regs", "0", "1", "--address", "1,2"}, "regs takes one --address"},
        {{"read", "--timeout", "0"}, "--timeout takes"},
        {{"read", "--timeout"}, "--timeout needs a value"},
        {{"read", "--retries", "-1"}, "--retries takes 0..100"},
        {{"read", "--yes=1"}, "--yes takes no value"},
        {{"read", "--yes"}, "--yes is not an option of read"},
        {{"clear-energy", "--force"}, "--force is not an option of clear-energy"},
        {{"read", "--interval", "5"}, "--interval is not an option of read"},
        {{"set", "pt", "5", "--from", "2"}, "--from is not an option of set"},
        {{"read", "--format", "jsonl"}, "read writes table, json or csv"},
        {{"set", "pt", "5", "--format", "json"}, "set writes a table only"},
        {{"watch"}, "watch needs --interval"},
        {{"watch", "--interval", "0", "--format", "table"}, "watch writes csv or jsonl"},
        {{"watch", "--interval", "0", "--count", "0"}, "--count takes"},
        {{"read", "extra"}, "read takes 0 arguments, not 1"},
        {{"set", "pt"}, "set takes 2 arguments, not 1"},
        {{"set", "pt", "0"}, "pt takes a ratio of 1..64000 (or 0x0001..0xFA00), not '0'"},
        {{"set", "ct", "64001"}, "ct takes a ratio of 1..64000 (or 0x0001..0xFA00), not '64001'"},
        {{"set", "ct", "-1"}, "ct takes a ratio of 1..64000 (or 0x0001..0xFA00), not '-1'"},
        {{"set", "pt", "0xFA01"}, "pt takes a ratio of 1..64000"},
        {{"set", "pt", "0x0"}, "pt takes a ratio of 1..64000"},
        {{"set", "address", "-3"}, "address takes 0..255, not '-3'"},
        {{"regs", "-1", "2"}, "start register of 0..65535"},
        {{"read", "-1"}, "read takes 0 arguments, not 1"},
        {{"set", "wiring", "6"}, "wiring takes 0..5 or one of 3p4w-unbalanced, 1p2w"},
        {{"set", "wiring", "delta"}, "not 'delta'"},
        {{"set", "address", "256"}, "address takes 0..255"},
        {{"set", "baud", "9601"}, "baud takes 1200"},
        {{"set", "parity", "mark"}, "parity takes none, odd or even"},
        {{"set", "volume", "3"}, "set takes pt, ct, wiring, address, baud or parity"},
        {{"accuracy", "0.3"}, "accuracy takes 0.5 or 0.2"},
        {{"help", "bogus"}, "unknown command 'bogus'"},
        {{"help", "read", "set"}, "help takes one command, not 2"},
        {{"regs", "0"}, "regs takes 2 arguments, not 1; meterctl help regs shows its form"},
        {{"regs", "0", "126"}, "count of 1..125"},
        {{"regs", "0", "0"}, "count of 1..125"},
        {{"regs", "0x10000", "1"}, "start register"},
        {{"regs", "0xfffg", "1"}, "start register"},
        {{"regs", "65535", "2"}, "end at 65535"},
        {{"scan", "--from", "10", "--to", "5"}, "--from must not be above --to"},
        {{"scan", "--bauds", "9600,300"}, "--bauds takes"},
        {{"scan", "--parities", "odd,"}, "--parities takes"},
        {{"read", "--first"}, "--first is not an option of read"},
        {{"scan", "--since", "2025-03-07"}, "--since is not an option of scan"},
        {{"journal", "--since", "2025-02-30"}, "--since takes an ISO 8601 date or time"},
        {{"journal", "--format", "jsonl"}, "journal writes table, json or csv"},
        {{"apply"}, "apply takes 1 argument, not 0"},
        {{"apply", ""}, "apply takes the name of a job file"},
        {{"apply", "job.json", "--format", "json"}, "apply writes a table only"},
        {{"set", "pt", "5", "--save"}, "--save is not an option of set"},
        {{"check", "--samples", "0"}, "--samples takes a number of readings, 1..100"},
        {{"check", "--samples", "101"}, "--samples takes"},
        {{"check", "--format", "csv"}, "check writes table or json"},
        {{"check", "--ct-secondary", "2"},
         "--ct-secondary takes the CTs' rated secondary, 1 or 5 (A), not '2'"},
        {{"check", "--nominal", "0.05"}, "--nominal takes a line voltage in kV, 0.1..1000, not"},
        {{"check", "--nominal", "10kV"}, "--nominal takes a line voltage in kV"},
        {{"watch", "--nominal", "10"}, "--nominal is not an option of watch"},
        {{"read", "--samples", "3"}, "--samples is not an option of read"},
    };
    for (const auto& row : rows) {
        std::string joined;
        for (const std::string& a : row.args) {
            joined += a + " ";
        }
        SCOPED_TRACE(joined);
        const ParseOutcome outcome = ParseCommandLine(row.args);
        EXPECT_EQ(outcome.kind, ParseOutcome::Kind::Error);
        EXPECT_NE(outcome.error.find(row.message), std::string::npos) << outcome.error;
    }
}

}  // namespace
