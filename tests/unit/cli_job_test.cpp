// SPDX-License-Identifier: GPL-3.0-or-later
// Jobs for meterctl apply: every key in its forms, the write order, each refusal naming its
// key, and the saved job read back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/commands/Job.h"

using namespace cli;

namespace {

std::vector<std::pair<SetTarget, unsigned>> Order(const Job& job) {
    std::vector<std::pair<SetTarget, unsigned>> order;
    for (const Setting& s : job.InWriteOrder()) {
        order.emplace_back(s.target, s.value);
    }
    return order;
}

TEST(CliJob, EveryKeyInTheWriteOrder) {
    const JobRead read = ParseJob(R"({"baud": 4800, "parity": "odd", "address": 247,
        "wiring": "3p3w-balanced", "ct": 64000, "pt": 1})",
                                  "job.json");
    ASSERT_TRUE(read.job) << read.error;
    const std::vector<std::pair<SetTarget, unsigned>> expected = {
        {SetTarget::Pt, 1},        {SetTarget::Ct, 64000}, {SetTarget::Wiring, 3},
        {SetTarget::Address, 247}, {SetTarget::Parity, 1}, {SetTarget::Baud, 4800},
    };
    EXPECT_EQ(Order(*read.job), expected);

    const struct {
        const char* text;
        std::vector<std::pair<SetTarget, unsigned>> order;
    } rows[] = {
        {R"({"wiring": 5})", {{SetTarget::Wiring, 5}}},
        {R"({"parity": "none", "ct": 7})", {{SetTarget::Ct, 7}, {SetTarget::Parity, 0}}},
        {R"({"address": 255})", {{SetTarget::Address, 255}}},
        {" {\n\t\"baud\" : 1200 } \n", {{SetTarget::Baud, 1200}}},
    };
    for (const auto& row : rows) {
        const JobRead one = ParseJob(row.text, "job.json");
        ASSERT_TRUE(one.job) << row.text << ": " << one.error;
        EXPECT_EQ(Order(*one.job), row.order) << row.text;
    }
}

TEST(CliJob, EachRefusalNamesItsKey) {
    const struct {
        const char* text;
        const char* error;
    } rows[] = {
        {"", "job.json: line 1, column 1: expected a value"},
        {"{\"pt\": 5,\n}", "job.json: line 2, column 1: expected a key in double quotes"},
        {"[]", "job.json holds an array; a job is an object such as {\"pt\": 100, \"ct\": 50}"},
        {"{}", "job.json names no setting; a job takes pt, ct, wiring, address, baud and parity"},
        {R"({"PT": 5})",
         "job.json: unknown key \"PT\"; a job takes pt, ct, wiring, address, baud and parity"},
        {R"({"ct": 5, "ct": 5})", "job.json: \"ct\" is given twice"},
        {R"({"pt": 0})", "job.json: \"pt\" takes a whole number of 1..64000, not 0"},
        {R"({"ct": 64001})", "job.json: \"ct\" takes a whole number of 1..64000, not 64001"},
        {R"({"pt": 1e2})", "job.json: \"pt\" takes a whole number of 1..64000, not 1e2"},
        {R"({"pt": -5})", "job.json: \"pt\" takes a whole number of 1..64000, not -5"},
        {R"({"pt": "100"})", "job.json: \"pt\" takes a whole number of 1..64000, not \"100\""},
        {R"({"wiring": 6})",
         "job.json: \"wiring\" takes 0..5 or one of 3p4w-unbalanced, 1p2w, 3p3w-unbalanced, "
         "3p3w-balanced, 1p3w, 3p4w-balanced, not 6"},
        {R"({"wiring": "3P4W"})", "not \"3P4W\""},
        {R"({"address": 0})",
         "job.json: \"address\" takes 1..255 (0 is the broadcast address, which no meter "
         "answers), not 0"},
        {R"({"address": 256})", "not 256"},
        {R"({"baud": 9601})", "job.json: \"baud\" takes 1200, 2400, 4800, 9600 or 19200, not 9601"},
        {R"({"baud": "9600"})", "not \"9600\""},
        {R"({"parity": 2})", "job.json: \"parity\" takes \"none\", \"odd\" or \"even\", not 2"},
        {R"({"parity": null})", "not null"},
        {R"({"parity": ["even"]})", "not an array"},
    };
    for (const auto& row : rows) {
        const JobRead read = ParseJob(row.text, "job.json");
        EXPECT_FALSE(read.job) << row.text;
        EXPECT_NE(read.error.find(row.error), std::string::npos)
            << row.text << "\n  said: " << read.error;
    }
}

// What the file holds is named in 40 characters at most, a UTF-8 sequence never split.
TEST(CliJob, ALongKeyOrValueIsNamedCut) {
    std::string chinese;
    for (int i = 0; i < 45; ++i) {
        chinese += "变比";
    }
    const struct {
        std::string text;
        std::string error;
    } rows[] = {
        {"{\"" + std::string(60000, 'k') + "\": 1}",
         "job.json: unknown key \"" + std::string(40, 'k') +
             "...\" (60000 characters); a job takes pt, ct"},
        {"{\"" + chinese + "\": 1}",
         "unknown key \"" + chinese.substr(0, 40 * 3) + "...\" (90 characters)"},
        {"{\"parity\": \"" + std::string(5000, 'e') + "\"}",
         "not \"" + std::string(40, 'e') + "...\" (5000 characters)"},
        {"{\"pt\": " + std::string(300, '9') + "}", "not " + std::string(40, '9') + "..."},
    };
    for (const auto& row : rows) {
        const JobRead read = ParseJob(row.text, "job.json");
        EXPECT_FALSE(read.job);
        EXPECT_NE(read.error.find(row.error), std::string::npos) << read.error.substr(0, 300);
        EXPECT_LT(read.error.size(), 300u) << read.error.substr(0, 300);
    }
}

// A byte-order mark some editors put at the start of a UTF-8 file is read past; anywhere
// else it is no JSON.
TEST(CliJob, AByteOrderMarkAtTheStartIsReadPast) {
    const JobRead marked = ParseJob("\xEF\xBB\xBF{\"pt\": 100}\n", "job.json");
    ASSERT_TRUE(marked.job) << marked.error;
    EXPECT_EQ(marked.job->pt, 100u);
    EXPECT_FALSE(ParseJob("\xEF\xBB\xBF\xEF\xBB\xBF{\"pt\": 100}", "job.json").job);
    EXPECT_FALSE(ParseJob("{\"pt\": 100}\xEF\xBB\xBF", "job.json").job);
}

TEST(CliJob, TheSavedJobReadsBack) {
    meter::SettingsBlock s;
    s.address = 12;
    s.wiring = 4;
    s.pt = 350;
    s.ct = 40;
    s.baudCode = 1;    // 2400
    s.parityCode = 2;  // the meter's code for odd
    std::vector<std::string> leftOut;
    const std::string text = JobText(s, &leftOut);
    EXPECT_EQ(text,
              "{\n  \"pt\": 350,\n  \"ct\": 40,\n  \"wiring\": \"1p3w\",\n  \"address\": 12,\n"
              "  \"baud\": 2400,\n  \"parity\": \"odd\"\n}\n");
    EXPECT_TRUE(leftOut.empty());
    const JobRead read = ParseJob(text, "saved.json");
    ASSERT_TRUE(read.job) << read.error;
    for (const Setting& setting : read.job->InWriteOrder()) {
        EXPECT_TRUE(Holds(s, setting)) << SettingKey(setting.target);
    }
    EXPECT_EQ(read.job->InWriteOrder().size(), 6u);

    // Codes no job can name are left out; what is left still reads.
    s.wiring = 9;
    s.baudCode = 7;
    s.parityCode = 3;
    const std::string partial = JobText(s, &leftOut);
    EXPECT_EQ(leftOut, (std::vector<std::string>{"wiring", "baud", "parity"}));
    const JobRead rest = ParseJob(partial, "saved.json");
    ASSERT_TRUE(rest.job) << rest.error;
    EXPECT_EQ(rest.job->InWriteOrder().size(), 3u);
}

}  // namespace
