// SPDX-License-Identifier: GPL-3.0-or-later
// The checks each wiring mode makes, and the manual's table of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "meter/MeterMap.h"
#include "meter/WiringCheck.h"
#include "tests/support/HandReading.h"
#include "words/WiringWords.h"

namespace {

using meter::Verdict;
using meter::WiringCheck;
using meter::WiringReport;

TEST(WiringModes, ARulesetPerModeAndNoneForAnUnknownCode) {
    for (const meter::WiringMode& mode : meter::WiringModes()) {
        SCOPED_TRACE(mode.name.data());
        const WiringReport report = meter::CheckWiring(Blank(mode.code));
        ASSERT_TRUE(report.mode);
        for (const WiringCheck check : meter::AllWiringChecks()) {
            const std::vector<WiringCheck> checks = meter::ChecksOfMode(*report.mode);
            const bool applies = std::find(checks.begin(), checks.end(), check) != checks.end();
            EXPECT_EQ(report.VerdictOf(check).has_value(), applies) << KeyOf(check);
        }
    }
    const WiringReport unknown = meter::CheckWiring(Blank(6));
    EXPECT_FALSE(unknown.mode);
    EXPECT_TRUE(unknown.findings.empty());
    EXPECT_EQ(unknown.Worst(), Verdict::Unknown);
}

// The manual's table of wiring mode against checks is the rules' own.
TEST(WiringModes, ManualTableMatchesTheRules) {
    std::ifstream file(WIRING_MANUAL_PATH);
    ASSERT_TRUE(file) << WIRING_MANUAL_PATH;
    std::stringstream text;
    text << file.rdbuf();
    const std::string readme = text.str();
    const std::size_t begin = readme.find("<!-- wiring-table -->");
    const std::size_t end = readme.find("<!-- /wiring-table -->");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    std::istringstream table(readme.substr(begin, end - begin));
    std::string line;
    std::vector<std::string> modes;
    int rows = 0;
    while (std::getline(table, line)) {
        std::vector<std::string> cells;
        std::istringstream split(line);
        std::string cell;
        while (std::getline(split, cell, '|')) {
            const auto first = cell.find_first_not_of(' ');
            const auto last = cell.find_last_not_of(' ');
            cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        }
        if (cells.size() < 3 || cells[1].empty() || cells[1].front() == '-') {
            continue;
        }
        if (modes.empty()) {
            modes.assign(cells.begin() + 2, cells.end());
            continue;
        }
        // The row's check key in backquotes, then one cell per mode.
        const std::string key =
            cells[1].substr(cells[1].find('`') + 1, cells[1].rfind('`') - cells[1].find('`') - 1);
        const std::vector<WiringCheck> all = meter::AllWiringChecks();
        const auto check =
            std::find_if(all.begin(), all.end(), [&](WiringCheck c) { return key == KeyOf(c); });
        ASSERT_NE(check, all.end()) << key;
        ++rows;
        for (std::size_t m = 0; m < modes.size(); ++m) {
            const auto code = meter::WiringCodeOfName(modes[m].substr(1, modes[m].size() - 2));
            ASSERT_TRUE(code) << modes[m];
            const std::vector<WiringCheck> checks =
                meter::ChecksOfMode(*meter::WiringModeOfCode(*code));
            const bool applies = std::find(checks.begin(), checks.end(), *check) != checks.end();
            EXPECT_EQ(cells[2 + m] == "yes", applies) << key << " in " << modes[m];
            EXPECT_TRUE(cells[2 + m] == "yes" || cells[2 + m] == "") << cells[2 + m];
        }
    }
    EXPECT_EQ(modes.size(), meter::WiringModes().size());
    EXPECT_EQ(rows, static_cast<int>(meter::AllWiringChecks().size()));
}

}  // namespace
