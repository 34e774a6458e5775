// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl with several meters on one simulated line: watch polls them in turn and backs a
// silent one off, read and check go through the list; and the record file of watch --output
// on a full disk, with a torn record left by an earlier run, and the live table on a terminal.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/MeterSimulator.h"
#include "sim/WiringFaults.h"
#include "tests/support/CliRun.h"
#include "tests/support/CsvFields.h"

namespace {

using Args = std::vector<std::string>;

std::unique_ptr<MeterSimulator> StartMeters(const std::vector<MeterIdentity>& meters) {
    auto sim = std::make_unique<MeterSimulator>(meters);
    std::string error;
    EXPECT_TRUE(sim->Start(&error)) << error;
    return sim;
}

Args On(const MeterSimulator& sim, Args args) {
    args.insert(args.end(), {"--port", sim.DevicePath()});
    return args;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string TempPath(const std::string& name) {
    return testing::TempDir() + "meters-" + std::to_string(getpid()) + "-" + name;
}

// Seconds since midnight of a record's "....T14:05:09.123+01:00".
double RecordSeconds(const std::string& record) {
    const std::size_t t = record.find('T');
    return std::stoi(record.substr(t + 1, 2)) * 3600.0 + std::stoi(record.substr(t + 4, 2)) * 60.0 +
           std::stod(record.substr(t + 7, 6));
}

// "address 9: 4 polls, 4 failed (100.0%)" -> {9: {4, 4}}.
std::map<int, std::pair<int, int>> Summaries(const std::string& err) {
    std::map<int, std::pair<int, int>> out;
    const std::regex line(R"(address (\d+): (\d+) polls?, (\d+) failed \()");
    for (std::sregex_iterator it(err.begin(), err.end(), line), end; it != end; ++it) {
        out[std::stoi((*it)[1])] = {std::stoi((*it)[2]), std::stoi((*it)[3])};
    }
    return out;
}

// Every line of a csv file under its header, with as many fields, and a line break at the end.
void ExpectWholeCsv(const std::string& text) {
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "a record cut short";
    const std::vector<std::string> lines = Lines(text);
    EXPECT_EQ(lines[0].rfind("time,ok,reason,reason_text,address,", 0), 0u) << lines[0];
    for (const std::string& line : lines) {
        EXPECT_EQ(CsvFields(line).size(), CsvFields(lines[0]).size()) << line;
    }
}

TEST(CliWatchSeveral, EachMeterInTurnAndASilentOneBacksOffWithoutSlowingTheOthers) {
    auto sim = StartMeters({{1, 9600, 0}, {2, 9600, 0}, {5, 9600, 0}});
    const std::string file = TempPath("several.csv");
    unlink(file.c_str());
    CliProcess watch(On(*sim, {"watch", "--address", "1,2,5,9", "--interval", "0", "--timeout",
                               "100", "--retries", "0", "--output", file}));
    // 9 is tried at once, then after 1, 2 and 4 s: 7 s, its attempts and the others' turns.
    std::this_thread::sleep_for(std::chrono::milliseconds(10000));
    watch.Signal(SIGINT);
    const CliRun run = watch.Finish();
    EXPECT_EQ(run.status, 1) << "meter 9 never answered\n" << run.err;
    EXPECT_EQ(run.err.find('\033'), std::string::npos) << "no live table off a terminal";
    const std::vector<std::string> lines = Lines(FileText(file));
    ASSERT_GT(lines.size(), 20u);
    std::map<int, std::vector<double>> times;  // of each meter's records
    std::map<int, int> failures;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = CsvFields(lines[i]);
        const int address = std::stoi(f.at(4));
        times[address].push_back(RecordSeconds(lines[i]));
        failures[address] += f[1] == "0" ? 1 : 0;
        EXPECT_EQ(f[1] == "1", address != 9) << lines[i];
        if (address == 9) {
            EXPECT_EQ(f[2], "no_reply");
        }
    }
    ASSERT_EQ(times.size(), 4u) << "records of 1, 2, 5 and 9";
    // 9's attempts: each after the wait, from the end of the attempt before (100 ms), plus at
    // most a round of the others (three polls of 190 ms on the wire) before its turn comes.
    const std::vector<double>& nine = times[9];
    ASSERT_GE(nine.size(), 4u);
    EXPECT_LE(nine.size(), 5u);
    const double waits[] = {1, 2, 4};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const double gap = nine[k + 1] - nine[k];
        EXPECT_GE(gap, waits[k] + 0.09);
        EXPECT_LE(gap, waits[k] + 0.1 + 0.9);
    }
    // The others go on at the pace of the wire: no gap longer than a round with 9's attempt.
    for (const int address : {1, 2, 5}) {
        SCOPED_TRACE(address);
        const std::vector<double>& t = times[address];
        EXPECT_GT(t.size(), 3 * nine.size());
        for (std::size_t i = 1; i < t.size(); ++i) {
            EXPECT_LT(t[i] - t[i - 1], 1.0) << "at " << i;
        }
    }
    // The summary per meter agrees with the records.
    const auto summaries = Summaries(run.err);
    for (const auto& [address, t] : times) {
        SCOPED_TRACE(address);
        ASSERT_TRUE(summaries.count(address)) << run.err;
        EXPECT_EQ(summaries.at(address).first, static_cast<int>(t.size()));
        EXPECT_EQ(summaries.at(address).second, failures[address]);
    }
    EXPECT_NE(run.err.find("in all: " + std::to_string(lines.size() - 1) + " polls"),
              std::string::npos)
        << run.err;
    unlink(file.c_str());
}

TEST(CliWatchSeveral, TwoDeadMetersAreTriedOneARoundWithoutRetriesAndTheLiveKeepTheirPace) {
    const std::vector<int> live = {1, 2, 3, 4, 5, 6};
    const std::set<int> dead = {20, 21};
    std::vector<MeterIdentity> meters;
    for (const int a : live) {
        meters.push_back({static_cast<std::uint8_t>(a), 9600, 0});
    }
    auto sim = StartMeters(meters);
    const std::string file = TempPath("two-dead.csv");
    unlink(file.c_str());
    // The dead ones among the live, with the usual retry; 21 is the list's last.
    CliProcess watch(On(*sim, {"watch", "--address", "1,2,3,20,4,5,6,21", "--interval", "0",
                               "--timeout", "500", "--output", file}));
    std::this_thread::sleep_for(std::chrono::milliseconds(10000));
    watch.Signal(SIGINT);
    const CliRun run = watch.Finish();
    EXPECT_EQ(run.status, 1) << run.err;

    // The wire: each poll a run of requests to one address. A dead meter's first poll is its
    // settings read and the retry, every later one a single request.
    std::vector<std::pair<int, int>> polls;  // address, requests
    for (const std::vector<std::uint8_t>& frame : sim->Heard()) {
        ASSERT_GE(frame.size(), 4u);
        if (polls.empty() || polls.back().first != frame[0]) {
            polls.emplace_back(frame[0], 0);
        }
        ++polls.back().second;
    }
    ASSERT_FALSE(polls.empty());
    polls.pop_back();  // the stop may have cut it short
    std::map<int, int> deadPolls;
    std::set<int> liveSince;  // live meters polled since the last known dead one was tried
    for (const auto& [address, requests] : polls) {
        if (dead.count(address) == 0) {
            EXPECT_EQ(requests, 2) << "meter " << address << ": both blocks";
            liveSince.insert(address);
            continue;
        }
        const bool known = deadPolls.size() == dead.size();
        EXPECT_EQ(requests, deadPolls[address] == 0 ? 2 : 1) << "meter " << address;
        if (known) {
            EXPECT_EQ(liveSince.size(), live.size()) << "a round of the live before " << address;
        }
        ++deadPolls[address];
        liveSince.clear();
    }
    for (const int address : dead) {
        EXPECT_GE(deadPolls[address], 3) << "meter " << address << " tried again and again";
    }

    // The records say of the dead what they always did; the live keep their pace: no gap
    // after the first round longer than the quickest round and one timeout, with half a
    // second to spare for a busy machine (two dead meters with their retries took 2 s).
    const std::vector<std::string> lines = Lines(FileText(file));
    ASSERT_GT(lines.size(), 30u);
    std::map<int, std::vector<double>> times;
    double firstRoundEnd = -1;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = CsvFields(lines[i]);
        const int address = std::stoi(f.at(4));
        EXPECT_EQ(f[1] == "1", dead.count(address) == 0) << lines[i];
        if (dead.count(address) > 0) {
            EXPECT_EQ(f[2], "no_reply") << lines[i];
        }
        if (address == 21 && firstRoundEnd < 0) {
            firstRoundEnd = RecordSeconds(lines[i]);
        }
        times[address].push_back(RecordSeconds(lines[i]));
    }
    for (const int address : dead) {
        const int records = static_cast<int>(times[address].size());
        EXPECT_TRUE(records == deadPolls[address] || records == deadPolls[address] + 1)
            << "meter " << address << ": " << records << " records, " << deadPolls[address]
            << " polls";
    }
    double quickest = 1e9;
    double worst = 0;
    for (const int address : live) {
        const std::vector<double>& t = times[address];
        ASSERT_GT(t.size(), 4u) << "meter " << address;
        for (std::size_t i = 1; i < t.size(); ++i) {
            quickest = std::min(quickest, t[i] - t[i - 1]);
            if (t[i - 1] > firstRoundEnd) {
                worst = std::max(worst, t[i] - t[i - 1]);
            }
        }
    }
    EXPECT_LT(worst, quickest + 0.5 + 0.5) << "quickest round " << quickest;
    unlink(file.c_str());
}

TEST(CliWatchSeveral, CountIsOfPollsInAllAndJsonRecordsNameTheirMeter) {
    auto sim = StartMeters({{1, 9600, 0}, {2, 9600, 0}});
    const CliRun run = Meterctl(On(*sim, {"watch", "--address", "2,1", "--interval", "0", "--count",
                                          "5", "--format", "jsonl"}));
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> records = Lines(run.out);
    ASSERT_EQ(records.size(), 5u);
    const char* order[] = {"2", "1", "2", "1", "2"};
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_NE(records[i].find(std::string("\"reason_text\": \"\", \"address\": ") + order[i] +
                                  ", \"settings\": {\"address\": " + order[i] + ","),
                  std::string::npos)
            << records[i];
    }
    EXPECT_EQ(Summaries(run.err), (std::map<int, std::pair<int, int>>{{1, {2, 0}}, {2, {3, 0}}}))
        << run.err;
    // One meter: the summary as ever, in the singular when it is one poll.
    const CliRun one = Meterctl(On(*sim, {"watch", "--interval", "0", "--count", "1"}));
    EXPECT_NE(one.err.find("meterctl: 1 poll, 0 failed (0.0%)"), std::string::npos) << one.err;
}

TEST(CliReadSeveral, ReadAndCheckGoThroughTheListAndEndWithTheWorstStatus) {
    auto sim = StartMeters({{1, 9600, 0}, {2, 9600, 0}});
    WiringFaults reversed;
    ASSERT_TRUE(AddWiringFault("ctreversed:B", &reversed));
    sim->WithModel(1, [&](MeterModel& m) { m.SetWiringFaults(reversed); });
    // A short wait for the silent meter; one retry so that a reply the loaded machine delays
    // mid-frame is not taken for a fault of the meter.
    const Args quick{"--timeout", "100", "--retries", "1"};
    const auto with = [&](Args args) {
        args.insert(args.end(), quick.begin(), quick.end());
        return Meterctl(On(*sim, args));
    };

    CliRun run = with({"read", "--address", "1,9,2"});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string at = " at " + sim->DevicePath() + ", 9600,N,8,2:\n";
    const std::size_t one = run.out.find("meter 1" + at + "Settings\n  address           1\n");
    const std::size_t nine = run.out.find("\nmeter 9" + at + "\nmeter 2" + at + "Settings\n");
    EXPECT_NE(one, std::string::npos) << run.out;
    EXPECT_NE(nine, std::string::npos) << run.out;
    EXPECT_LT(one, nine);
    EXPECT_NE(run.err.find("no valid reply from meter 9 at "), std::string::npos) << run.err;

    run = with({"read", "--address", "2,1", "--format", "csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << "one header, a row per meter";
    EXPECT_EQ(lines[0].rfind("address,wiring,", 0), 0u);
    EXPECT_EQ(lines[1].rfind("2,", 0), 0u);
    EXPECT_EQ(lines[2].rfind("1,", 0), 0u);

    run = with({"read", "--address", "9,1", "--format", "json"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.rfind("[\n{\n  \"address\": 9,\n  \"reason\": \"no_reply\",", 0), 0u)
        << run.out;
    EXPECT_NE(run.out.find("},\n{\n  \"address\": 1,\n  \"settings\": {\"address\": 1,"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.substr(run.out.size() - 3), "\n]\n");

    // Check: the fault of meter 2 (4) outranks the silence of 9 (1).
    run = with({"check", "--address", "1,9,2", "--samples", "1"});
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_NE(run.out.find("meter 1" + at + "wiring 0"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("meter 9" + at + "\nmeter 2" + at + "wiring 0"), std::string::npos)
        << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n') > 20, true);
    lines = Lines(run.out);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "result: normal"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "result: fault"), 1);
    run = with({"check", "--address", "1,9", "--samples", "1", "--format", "json"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("[\n{\n  \"address\": 1,\n  \"wiring\": 0,"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("},\n{\n  \"address\": 9,\n  \"reason\": \"no_reply\""),
              std::string::npos)
        << run.out;
}

// meterctl with its standard output and error into files and, when `fileLimit` > 0, a limit
// on the size of the files it writes: meterctl ignores the limit's signal itself, so a write
// past it fails with EFBIG, as on a full disk.
CliRun MeterctlWithFileLimit(const Args& args, rlim_t fileLimit) {
    const std::string out = TempPath("limited.out");
    const std::string err = TempPath("limited.err");
    const pid_t pid = fork();
    if (pid == 0) {
        if (fileLimit > 0) {
            const rlimit limit{fileLimit, fileLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
            signal(SIGXFSZ, SIG_DFL);  // as a shell's prlimit leaves it
        }
        if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) {
            _exit(126);
        }
        CliProcess::Exec(args);
    }
    CliRun run;
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    run.out = FileText(out);
    run.err = FileText(err);
    unlink(out.c_str());
    unlink(err.c_str());
    return run;
}

TEST(CliWatchFile, AFullDiskStopsWithTheFileEndingInAWholeRecord) {
    auto sim = StartMeters({MeterIdentity{}});
    // No space at all: the header cannot be written.
    CliRun run = Meterctl(On(*sim, {"watch", "--interval", "0", "--output", "/dev/full"}));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write /dev/full: No space left on device"), std::string::npos)
        << run.err;

    // Space for the header, two records and half a record: the third is taken back.
    const std::string file = TempPath("full.csv");
    unlink(file.c_str());
    ASSERT_EQ(
        Meterctl(On(*sim, {"watch", "--interval", "0", "--count", "2", "--output", file})).status,
        0);
    const std::string first = FileText(file);
    const std::size_t twoRecords = first.size() - first.find('\n') - 1;
    const rlim_t limit = first.size() + twoRecords + twoRecords / 4;
    run = MeterctlWithFileLimit(
        On(*sim, {"watch", "--interval", "0", "--count", "20", "--output", file}), limit);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string text = FileText(file);
    const std::regex stopped("cannot write " + file + ": File too large; " + file +
                             R"( ends with its last whole record \((\d+) bytes\); watch stopped)");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(run.err, match, stopped)) << run.err;
    EXPECT_EQ(std::stoul(match[1]), text.size());
    EXPECT_GT(text.size(), first.size()) << "records written before the disk ran full";
    EXPECT_LE(text.size(), limit);
    ExpectWholeCsv(text);
    // Three polls made it before the limit; one of them may have failed on a loaded machine.
    EXPECT_TRUE(std::regex_search(run.err, std::regex("\\b3 polls, [0-9]+ failed"))) << run.err;

    // The next run appends under the same header, with nothing to mend.
    run = Meterctl(On(*sim, {"watch", "--interval", "0", "--count", "2", "--output", file}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("cut short"), std::string::npos) << run.err;
    EXPECT_EQ(FileText(file).substr(0, text.size()), text);
    ExpectWholeCsv(FileText(file));
    unlink(file.c_str());
}

TEST(CliWatchFile, ARecordCutShortByAnEarlierRunIsCutAwayBeforeAppending) {
    auto sim = StartMeters({MeterIdentity{}});
    for (const std::string format : {"csv", "jsonl"}) {
        SCOPED_TRACE(format);
        const std::string file = TempPath("torn." + format);
        unlink(file.c_str());
        const Args args = On(*sim, {"watch", "--interval", "0", "--count", "2", "--format", format,
                                    "--output", file});
        ASSERT_EQ(Meterctl(args).status, 0);
        const std::string whole = FileText(file);
        // The end of a record as a full disk leaves it: 84 fields in, no line break.
        const std::string torn = whole + Lines(whole).back().substr(0, 200);
        WriteFile(file, torn);
        const CliRun run = Meterctl(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find(file + " ended in a record cut short (200 bytes after the last "
                                      "whole one); cut back to the last whole record"),
                  std::string::npos)
            << run.err;
        const std::string text = FileText(file);
        EXPECT_EQ(text.substr(0, whole.size()), whole);
        if (format == "csv") {
            ExpectWholeCsv(text);
            EXPECT_EQ(Lines(text).size(), 5u) << "one header, four records";
        } else {
            EXPECT_EQ(text.back(), '\n');
            for (const std::string& line : Lines(text)) {
                EXPECT_EQ(line.rfind("{\"time\": \"", 0), 0u) << line;
                EXPECT_EQ(line.substr(line.size() - 2), "}}") << line;
            }
            EXPECT_EQ(Lines(text).size(), 4u);
        }
        unlink(file.c_str());
    }
    // A file of other columns is left as it is.
    const std::string other = TempPath("other.csv");
    WriteFile(other, "timestamp,address,pt\n");
    const CliRun run =
        Meterctl(On(*sim, {"watch", "--interval", "0", "--count", "1", "--output", other}));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(other + " begins with other columns than watch writes"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(FileText(other), "timestamp,address,pt\n");
    unlink(other.c_str());
}

TEST(CliWatchTerminal, ALiveTableOfTheMetersWhileTheRecordsGoToTheFile) {
    auto sim = StartMeters({{1, 9600, 0}});
    const std::string file = TempPath("live.csv");
    unlink(file.c_str());
    const CliRun run =
        MeterctlOnTerminal(On(*sim, {"watch", "--address", "1,9", "--interval", "0", "--count", "4",
                                     "--timeout", "100", "--retries", "0", "--output", file}),
                           "");
    EXPECT_EQ(run.status, 1) << run.out;
    // Three lines drawn, then moved back over on every poll.
    EXPECT_NE(run.out.find("\r\033[2Kaddr  time      result"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\033[3A\r\033[2Kaddr"), std::string::npos) << run.out;
    EXPECT_TRUE(std::regex_search(
        run.out,
        std::regex("\r\033\\[2K   1  \\d\\d:\\d\\d:\\d\\d  ok +\\d+\\.\\d\\d V +\\d+\\.\\d{4} A "
                   "+\\d+\\.\\d+ K?W +[1-3]/0")))
        << run.out;
    EXPECT_NE(run.out.find("no_reply, next 1 s"), std::string::npos) << run.out;
    // The summary comes below the table.
    EXPECT_LT(run.out.rfind("\033[2K"), run.out.find("meterctl: address 1: "));
    const std::string records = FileText(file);
    EXPECT_EQ(records.find('\033'), std::string::npos);
    EXPECT_EQ(Lines(records).size(), 5u);
    unlink(file.c_str());
}

}  // namespace
