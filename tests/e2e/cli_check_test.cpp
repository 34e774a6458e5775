// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl check against metersim and its wiring faults: the exit status and the checks each
// fault flags, in the JSON's stable keys; the table's advice line; a meter that does not answer
// and a port that does not open.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/CliRun.h"
#include "tests/support/MetersimProcess.h"

namespace {

using Args = std::vector<std::string>;

// Every check the JSON flags (attention or fault), with its worst verdict.
std::map<std::string, std::string> Flagged(const std::string& json) {
    // The three keys must stand in this order with this spacing. A change to the JSON layout
    // leaves the map empty, and the rows that expect a flag then fail.
    static const std::regex finding(
        R"re(\{"check": "(\w+)", "subject": "\w+", "verdict": "(\w+)")re");
    std::map<std::string, std::string> flagged;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), finding);
         it != std::sregex_iterator(); ++it) {
        const std::string check = (*it)[1];
        const std::string verdict = (*it)[2];
        // The worst verdict wins whatever order the subjects come in: attention on one phase and
        // then fault on another gives fault, and an attention after a fault leaves the fault in
        // place.
        if (verdict == "fault" || (verdict == "attention" && flagged[check] != "fault")) {
            flagged[check] = verdict;
        } else if (flagged[check].empty()) {
            // Looking a check up with [] has just added it with an empty verdict. It has to go
            // again, or a check that is merely normal or unknown would spoil the exact comparison
            // with the expected map.
            flagged.erase(check);
        }
    }
    return flagged;
}

// Takes the arguments by value and appends to that copy. The three samples asked for here are what
// the tests later look for in the output, as "samples": 3 and "median of 3 readings".
Args OnPort(const std::string& device, Args args) {
    args.insert(args.end(), {"--port", device, "--samples", "3"});
    return args;
}

TEST(CliCheck, EachFaultFlagsItsChecksAndAFaultExitsWithFour) {
    const struct {
        Args faults;
        int status;
        // Compared as a whole, so an extra flagged check fails a row just as a lacking one does.
        // Verdicts other than attention and fault are left out, which is why lightload expects an
        // empty map although its worst verdict is unknown.
        std::map<std::string, std::string> flagged;
        const char* worst;
    } rows[] = {
        {{}, 0, {}, "ok"},
        {{"--fault", "ctreversed:B"}, 4, {{"ct_polarity", "fault"}}, "fault"},
        {{"--fault", "ctswap:AB"}, 4, {{"wrong_phase", "fault"}}, "fault"},
        {{"--fault", "vmissing:C"}, 4, {{"missing_phase", "fault"}}, "fault"},
        {{"--fault", "ptlow"}, 4, {{"pt_ratio", "fault"}}, "fault"},
        // Attention alone passes.
        {{"--fault", "export"}, 0, {{"ct_polarity", "attention"}}, "attention"},
        {{"--fault", "lightload"}, 0, {}, "unknown"},
        {{"--wiring", "1p3w", "--fault", "ctreversed:A"}, 4, {{"ct_polarity", "fault"}}, "fault"},
    };
    for (const auto& row : rows) {
        std::string name;
        for (const std::string& a : row.faults) {
            name += a + " ";
        }
        SCOPED_TRACE(name);
        Metersim sim(row.faults);
        const std::string device = sim.FirstLine();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. If it fails the whole test ends here and the remaining rows do not run.
        ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
        const CliRun run = Meterctl(OnPort(device, {"check", "--format", "json"}));
        EXPECT_EQ(run.status, row.status) << run.err;
        EXPECT_EQ(Flagged(run.out), row.flagged) << run.out;
        EXPECT_NE(run.out.find(std::string("\"worst\": \"") + row.worst + "\""), std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("\"samples\": 3"), std::string::npos);
    }
}

// The flagged checks of the JSON with the phase each points at: "ct_polarity" -> "fault b".
std::map<std::string, std::string> FlaggedAt(const std::string& json) {
    static const std::regex finding(
        R"re(\{"check": "(\w+)", "subject": "\w+", "verdict": "(attention|fault)".*?"suspect": "(\w+)")re");
    std::map<std::string, std::string> flagged;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), finding);
         it != std::sregex_iterator(); ++it) {
        std::string& seen = flagged[(*it)[1]];
        if (seen.rfind("fault", 0) != 0) {
            seen = std::string((*it)[2]) + " " + std::string((*it)[3]);
        }
    }
    return flagged;
}

// Sites an engineer meets, set by hand on metersim, through `meterctl check --format json`:
// the exit status and each flagged check with the phase it names.
TEST(CliCheck, OrdinarySitesAndTheFaultsToTellFromThem) {
    const struct {
        Args sim;
        Args check;
        int status;
        std::map<std::string, std::string> flagged;
    } rows[] = {
        // A motor: a low-PF load, no fault.
        {{"--load", "4@0.5L"}, {}, 0, {{"wrong_phase", "attention meter"}}},
        {{"--load", "4@0.5L", "--fault", "ctreversed:B"},
         {},
         4,
         {{"ct_polarity", "fault b"}, {"wrong_phase", "attention meter"}}},
        {{"--fault", "ctreversed:B", "--fault", "ctreversed:C"},
         {},
         4,
         {{"ct_polarity", "fault bc"}}},
        // Every CT one phase on: a capacitive load as far as the meter can tell.
        {{"--load", "4@0.5L", "--fault", "ctrotate:ABC"},
         {},
         0,
         {{"wrong_phase", "attention meter"}}},
        {{"--wiring", "3p3w-unbalanced", "--fault", "ctreversed:A", "--fault", "ctswap:AC"},
         {},
         4,
         {{"ct_polarity", "fault c"}}},
        {{"--wiring", "3p3w-unbalanced", "--fault", "vreversed:A"},
         {},
         4,
         {{"voltage_unbalance", "fault a"}}},
        {{"--wiring", "3p3w-unbalanced", "--fault", "export"},
         {},
         0,
         {{"ct_polarity", "attention meter"}}},
        {{"--load", "A=4@0.9L,B=4@0.9L,C=0.2@0.9L"}, {}, 0, {{"missing_phase", "attention c"}}},
        // 30 % of the rated secondary: judged, and sound.
        {{"--load", "1.5@0.9L"}, {}, 0, {}},
        // The usual 4 A on 1 A CTs.
        {{}, {"--ct-secondary", "1"}, 4, {{"ct_ratio", "fault c"}}},
        {{}, {"--nominal", "10"}, 4, {{"pt_ratio", "fault meter"}}},
        {{}, {"--nominal", "0.4"}, 0, {}},
    };
    for (const auto& row : rows) {
        std::string name;
        for (const std::string& a : row.sim) {
            name += a + " ";
        }
        for (const std::string& a : row.check) {
            name += a + " ";
        }
        SCOPED_TRACE(name);
        Metersim sim(row.sim);
        const std::string device = sim.FirstLine();
        ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
        Args args = {"check", "--format", "json"};
        args.insert(args.end(), row.check.begin(), row.check.end());
        const CliRun run = Meterctl(OnPort(device, args));
        EXPECT_EQ(run.status, row.status) << run.err << run.out;
        EXPECT_EQ(FlaggedAt(run.out), row.flagged) << run.out;
    }
}

// The PT of a site at 3, 66 and 110 kV set with `meterctl set pt` (230 V at the meter's
// terminals): standard voltages, judged normal. A PT set on a 400 V site, and the simulated
// 10 kV site with its PT ten times too small, name the factor that fits.
TEST(CliCheck, ThePtOfEveryVoltageLevel) {
    const struct {
        const char* pt;
        int status;
        const char* standard;  // the PT finding's limits are 10 % either side of its 1/sqrt(3)
        const char* fit;       // the factor and what it gives, in the JSON; empty: none
    } rows[] = {
        {"8", 0, "3000", ""},                                          // 3.19 kV
        {"166", 0, "66000", ""},                                       // 66.1 kV
        {"276", 0, "110000", ""},                                      // 110 kV
        {"10", 4, "3000", "\"fit_factor\": 0.1, \"fit_volts\": 400"},  // 3.98 kV
    };
    Metersim sim({});
    const std::string device = sim.FirstLine();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pt);
        ASSERT_EQ(Meterctl({"set", "pt", row.pt, "--port", device}).status, 0);
        const CliRun run = Meterctl(OnPort(device, {"check", "--format", "json"}));
        EXPECT_EQ(run.status, row.status) << run.out;
        std::smatch limits;
        ASSERT_TRUE(std::regex_search(
            run.out, limits,
            std::regex(R"re("check": "pt_ratio".*?"low": ([\d.]+), "high": ([\d.]+))re")))
            << run.out;
        const double middle = (std::stod(limits[1]) + std::stod(limits[2])) / 2.0;
        EXPECT_NEAR(middle * std::sqrt(3.0), std::stod(row.standard), 1.0) << run.out;
        if (row.fit[0] != '\0') {
            EXPECT_NE(run.out.find(row.fit), std::string::npos) << run.out;
        }
    }
    Metersim medium({"--fault", "ptlow"});
    const std::string mediumDevice = medium.FirstLine();
    const CliRun low = Meterctl(OnPort(mediumDevice, {"check"}));
    EXPECT_EQ(low.status, 4) << low.out;
    EXPECT_NE(low.out.find("PT ratio wrong? PT × 10 gives 10 kV"), std::string::npos) << low.out;
    // The nominal entered is what it is judged against, and the summary says so.
    const CliRun entered =
        Meterctl(OnPort(mediumDevice, {"check", "--nominal", "10", "--format", "json"}));
    EXPECT_NE(entered.out.find("\"nominal_volts\": 10000"), std::string::npos) << entered.out;
    const CliRun table = Meterctl(OnPort(mediumDevice, {"check", "--nominal", "10"}));
    EXPECT_NE(table.out.find("; PT against the nominal 10 kV, CT rated secondary 5 A\n"),
              std::string::npos)
        << table.out;
}

TEST(CliCheck, TheTableNamesTheVerdictAndWhatToLookAt) {
    Metersim sim({"--fault", "ctreversed:B"});
    const std::string device = sim.FirstLine();
    const CliRun run = Meterctl(OnPort(device, {"check"}));
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_NE(run.out.find("wiring 0 (3p4w-unbalanced), median of 3 readings, load "),
              std::string::npos)
        << run.out;
    // The minus sign is required: a reversed CT shows as negative active power against the limit
    // of >= 0.0 W. The newlines at both ends make the advice the last thing on its row.
    EXPECT_TRUE(std::regex_search(
        run.out, std::regex(R"(\nCT polarity +B +fault +active power +-\d+\.\d W +>= 0\.0 W +)"
                            R"(CT of phase B reversed \(S1/S2 swapped\)\n)")))
        << run.out;
    // A check that passes still gets its row, with the accepted range in place of a limit and a
    // dash where the advice would stand.
    EXPECT_TRUE(
        std::regex_search(run.out, std::regex(R"(\nPT ratio +meter +normal +primary voltage +)"
                                              R"(\d+\.\d V +\d+\.\d \.\. \d+\.\d V +-\n)")))
        << run.out;
    EXPECT_NE(run.out.find("\nresult: fault\n"), std::string::npos) << run.out;
}

TEST(CliCheck, NoReplyIsOneAndAPortErrorThree) {
    Metersim sim({});
    const std::string device = sim.FirstLine();
    // Nobody answers at address 9, so one attempt of 100 ms with no retries is enough to get the
    // error without a long wait. Standard output must stay empty, so that a script reading it gets
    // no partial result.
    const CliRun silent = Meterctl({"check", "--port", device, "--address", "9", "--timeout", "100",
                                    "--retries", "0", "--samples", "2"});
    EXPECT_EQ(silent.status, 1);
    EXPECT_NE(silent.err.find("no valid reply from meter 9 at "), std::string::npos) << silent.err;
    EXPECT_EQ(silent.out, "");

    const CliRun missing = Meterctl({"check", "--port", "/dev/metermonitor-no-such-port"});
    EXPECT_EQ(missing.status, 3);
    EXPECT_NE(missing.err.find("no such device"), std::string::npos) << missing.err;
}

}  // namespace
