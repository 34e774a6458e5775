// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options/HelpText.h"

#include <cstdio>
#include <iterator>

#include "cli/options/CommandTable.h"
#include "cli/options/OptionTable.h"
#include "core/LineSweep.h"
#include "meter/MeterMap.h"

namespace cli {

namespace {

// The help lines of the options `shown` picks, in the table's order: the name and its value in
// a column of 24, the words beside it.
template <typename Shown>
std::string OptionsHelp(Shown shown) {
    constexpr std::size_t kColumn = 24;
    std::string text;
    for (const OptionRow& row : OptionRows()) {
        if (row.help.empty() || !shown(row)) {
            continue;
        }
        std::string name(row.name);
        if (!row.valueName.empty()) {
            // Appended piece by piece: GCC 12 sees a false overlap in "literal + string".
            name.append(" ").append(row.valueName);
        }
        text += "  " + name;
        text += name.size() < kColumn ? std::string(kColumn - name.size(), ' ')
                                      : "\n" + std::string(kColumn + 2, ' ');
        std::string_view words = row.help;
        for (std::size_t end; (end = words.find('\n')) != std::string_view::npos;) {
            text += std::string(words.substr(0, end)) + "\n" + std::string(kColumn + 2, ' ');
            words.remove_prefix(end + 1);
        }
        text += std::string(words) + "\n";
    }
    return text;
}

std::string LineOptionsHelp() {
    return OptionsHelp([](const OptionRow& row) { return row.line; });
}

}  // namespace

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
    const std::span<const LineSetting> all = LineSettingsCommonestFirst();
    for (const std::uint32_t timeout : {100u, 40u}) {
        const SweepPlan plan({all.begin(), all.end()}, 1, 247, timeout);
        char line[160];
        std::snprintf(
            line, sizeof line,
            "With --bauds all --parities all%s: address 1 at all 15 settings %.1f s,\n"
            "  then every address at every setting, %.1f min in all.\n",
            timeout == 100 ? "" : " --timeout 40",
            static_cast<double>(plan.MsFrom(0) - plan.MsFrom(plan.LikelyCount())) / 1000.0,
            static_cast<double>(plan.MsFrom(0)) / 60000.0);
        if (timeout == 100) {
            text += '\n';
        }
        text += line;
    }
    SweepPlan gateway({LineSetting{}}, 1, 247, kGatewayProbeWaitMs);
    gateway.SetSilentProbeMs(kGatewayProbeWaitMs);
    char line[128];
    std::snprintf(line, sizeof line,
                  "Through a gateway, 1..247 at %u ms a probe: at most %.1f min.\n",
                  kGatewayProbeWaitMs, static_cast<double>(gateway.MsFrom(0)) / 60000.0);
    return text + "\n" + line;
}

std::string UsageText() {
    std::string text =
        "usage: meterctl COMMAND [ARGUMENTS] [OPTIONS]\n"
        "\n"
        "Talks to the power meter on an RS-485 line as its Modbus RTU master.\n"
        "\n"
        "Commands:\n";
    for (const CommandRow& row : CommandRows()) {
        text += row.help.form;
    }
    text += "\nOptions:\n";
    text += OptionsHelp([](const OptionRow&) { return true; });
    text +=
        "  --help, --version\n"
        "\n"
        "meterctl help COMMAND (or meterctl COMMAND --help) shows a command with examples.\n"
        "\n"
        "Every write (set, accuracy, clear-energy, factory-init, apply) is read around and\n"
        "recorded in $XDG_DATA_HOME/metermonitor/journal.jsonl (~/.local/share/...). Ctrl-C\n"
        "or SIGTERM stops such a command once the write in flight is read back and recorded;\n"
        "a second one stops it at once.\n"
        "\n"
        "Exit status: 0 success; 1 no valid reply, a write not confirmed, no meter found, a\n"
        "finding of diagnose or a report that cannot be written; 2 bad usage, a bad job file or "
        "--config file; 3 port error (missing,\n"
        "forbidden or busy, in every command; also the port of --listen); 4 check found a wiring "
        "fault; 5 a setting of a job did not take, or the meter confirmed a write but does not "
        "hold it; 130 (Ctrl-C) or 143 (SIGTERM) a write command\n"
        "stopped before its work was done.\n";
    return text;
}

std::string CommandHelpText(Command command) {
    const CommandRow& row = RowOf(command);
    std::string text =
        "meterctl " + std::string(row.name) + "\n\n" + row.help.form + "\n" + row.help.details;
    if (row.moreDetails != nullptr) {
        text += row.moreDetails();
    }
    if (row.line != Line::None) {
        text += "\nThe line:\n";
        text += LineOptionsHelp();
    }
    text += "\nExamples:\n";
    text += row.help.examples;
    return text;
}

}  // namespace cli
