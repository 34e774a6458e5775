// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl report against metersim, with no display: every field of the report found again
// in the PDF's text (pdftotext) and in the HTML page, the fields remembered for the next
// report, a meter that does not answer reported as such, and the file errors.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "core/JournalReader.h"
#include "meter/MeterMap.h"
#include "meter/WiringCheck.h"
#include "tests/support/CliRun.h"
#include "tests/support/MetersimProcess.h"
#include "tests/support/ReportText.h"
#include "words/WiringWords.h"

namespace {

using Args = std::vector<std::string>;

std::string Folder() {
    static const std::string folder = [] {
        std::string path = JournalHome() + "/reports";
        std::filesystem::create_directories(path);
        // meterctl must need no display: whatever the tests run under is hidden from it.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
        return path;
    }();
    return folder;
}

// Every text the report must hold, white space squeezed out, and a few patterns.
void ExpectFields(const std::string& text, const std::vector<std::string>& wanted) {
    const std::string squeezed = Squeezed(text);
    for (const std::string& want : wanted) {
        EXPECT_NE(squeezed.find(Squeezed(want)), std::string::npos) << want << "\n" << text;
    }
}

// The texts of a clean 3p4w meter after `set ct 5`.
std::vector<std::string> ExpectedTexts(const JournalEntry& write) {
    std::vector<std::string> texts = {
        "Commissioning report", "Record", "Site", "一号变电站 North", "Meter", "M-17", "Engineer",
        "Li Wei", "Made", "Port", "Line", "9600,N,8,2", "Address",
        // The settings, as `read` names them.
        "Settings", "address", "wiring", "0 (3p4w-unbalanced)", "PT", "CT", "5", "accuracy class",
        "0.5", "baud", "9600", "parity", "none", "decimal exponent", "byte 11",
        "(shown, not applied)",
        // The reading, as `read` names and shows its values.
        "Reading", "Median of 3 readings, the last read at", "Quantity", "Value", "voltage_a",
        "line_voltage_ab", "frequency", "active_energy_forward", "Hz", "KV",
        // The wiring check, as `check` prints it.
        "Wiring check", "wiring 0 (3p4w-unbalanced), median of 3 readings, load", "result: normal",
        "normal",
        // The set's journal line.
        "Journal", write.id, "meterctl", "ct 5", "confirmed", "ct 1 -> 5",
        // The polls made for the report.
        "Line statistics", "Polls: 3", "Failed: 0", "Failure rate: 0.0%"};
    for (const char* column : {"check", "subject", "verdict", "figure", "measured", "limit",
                               "advice", "time", "program", "asked", "answer", "changed"}) {
        texts.push_back(column);
    }
    for (const meter::WiringCheck check : meter::ChecksOfMode(*meter::WiringModeOfCode(0))) {
        texts.push_back(CheckWords(check));
    }
    return texts;
}

TEST(CliReport, APdfAndAPageHoldEveryFieldWithoutADisplay) {
    const std::string folder = Folder();
    Metersim sim({});
    const std::string device = sim.FirstLine();
    ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
    const CliRun set = Meterctl({"set", "ct", "5", "--port", device});
    ASSERT_EQ(set.status, 0) << set.err;
    const JournalContents journal = ReadJournal(JournalFile());
    ASSERT_FALSE(journal.entries.empty());
    const JournalEntry& write = journal.entries.back();
    ASSERT_EQ(write.value, "5");

    const std::string pdf = folder + "/report.pdf";
    const CliRun made =
        Meterctl({"report", "--port", device, "--out", pdf, "--site", "一号变电站 North", "--meter",
                  "M-17", "--engineer", "Li Wei", "--samples", "3", "--since", "2000-01-01"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.err.find("report written to " + pdf), std::string::npos) << made.err;
    EXPECT_EQ(FileText(pdf).rfind("%PDF-", 0), 0u);
    // Written whole and renamed: nothing of the temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
    if (!HavePdfToText()) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is missing: the PDF's text is not read";
    }
    const std::string text = PdfText(pdf);
    ExpectFields(text, ExpectedTexts(write));
    EXPECT_TRUE(std::regex_search(Squeezed(text),
                                  std::regex(R"(lastreadat\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3})")))
        << text;

    // The page, with the fields of the last report: none given this time.
    const std::string html = folder + "/report.html";
    const CliRun page = Meterctl(
        {"report", "--port", device, "--out", html, "--samples", "3", "--since", "2000-01-01"});
    ASSERT_EQ(page.status, 0) << page.err;
    EXPECT_NE(FileText(html).find("<meta charset=\"utf-8\">"), std::string::npos);
    ExpectFields(HtmlText(html), ExpectedTexts(write));
}

TEST(CliReport, WithoutSinceTheJournalIsTodaysAndAFieldGivenEmptyIsForgotten) {
    const std::string folder = Folder();
    Metersim sim({});
    const std::string device = sim.FirstLine();
    const std::string html = folder + "/today.html";
    ASSERT_EQ(Meterctl({"report", "--port", device, "--out", html, "--site", "Depot", "--engineer",
                        "Li Wei", "--samples", "1"})
                  .status,
              0);
    ASSERT_EQ(
        Meterctl({"report", "--port", device, "--out", html, "--engineer", "", "--samples", "1"})
            .status,
        0);
    const std::string text = HtmlText(html);
    const std::string squeezed = Squeezed(text);
    EXPECT_NE(squeezed.find("SiteDepot"), std::string::npos) << text;
    EXPECT_NE(squeezed.find("Engineer-"), std::string::npos) << text;
    EXPECT_NE(squeezed.find("Readat"), std::string::npos) << text;
    // From local midnight on.
    EXPECT_TRUE(std::regex_search(
        squeezed, std::regex(R"(recordedfrom\d{4}-\d\d-\d\dT00:00:00\.000([+-]\d\d:\d\d|Z)on)")))
        << text;
}

// Symlinks another user put at the report's name, at its old temporary names and at the
// remembered fields: the files replace the links at their names, and no link's target is
// written.
TEST(CliReport, NeverWrittenThroughASymlink) {
    const std::string folder = Folder() + "/links";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/elsewhere");
    const std::string target = folder + "/elsewhere/passwd";
    std::ofstream(target) << "root:x:0:0\n";
    const std::string html = folder + "/shared.html";
    const std::string fields = JournalHome() + "/metermonitor/report.json";
    std::filesystem::create_directories(JournalHome() + "/metermonitor");
    std::filesystem::remove(fields);
    for (const std::string& link :
         {html, html + ".tmp", folder + "/.shared.html.tmp", fields, fields + ".tmp"}) {
        std::filesystem::create_symlink(target, link);
    }
    Metersim sim({});
    const CliRun run = Meterctl(
        {"report", "--port", sim.FirstLine(), "--out", html, "--site", "Depot", "--samples", "1"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FileText(target), "root:x:0:0\n");
    EXPECT_FALSE(std::filesystem::is_symlink(html));
    EXPECT_NE(Squeezed(HtmlText(html)).find("SiteDepot"), std::string::npos);
    EXPECT_FALSE(std::filesystem::is_symlink(fields));
    EXPECT_NE(FileText(fields).find("\"site\": \"Depot\""), std::string::npos);
    std::filesystem::remove(fields);
    std::filesystem::remove(fields + ".tmp");
}

TEST(CliReport, AMeterThatDoesNotAnswerIsReportedAndExitsOne) {
    const std::string folder = Folder();
    Metersim sim({});
    const std::string device = sim.FirstLine();
    const std::string html = folder + "/silent.html";
    const CliRun run = Meterctl({"report", "--port", device, "--address", "9", "--timeout", "100",
                                 "--retries", "0", "--samples", "2", "--out", html});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no valid reply from meter 9 at "), std::string::npos) << run.err;
    ExpectFields(HtmlText(html), {"No reading: the meter gave no valid reply.", "Polls: 2",
                                  "Failed: 2", "Failure rate: 100.0%"});
}

TEST(CliReport, ABadNameIsUsageAndAFileThatCannotBeMadeSaysWhy) {
    const std::string folder = Folder();
    std::filesystem::create_directories(folder + "/taken.pdf");
    const struct {
        Args args;
        int status;
        const char* says;
    } rows[] = {
        {{"report", "--out", folder + "/r.txt"},
         2,
         "--out takes a file name ending in .pdf or .html"},
        {{"report", "--out", folder + "/.pdf"},
         2,
         "--out takes a file name ending in .pdf or .html"},
        {{"report"}, 2, "report needs --out FILE.pdf or --out FILE.html"},
        {{"report", "--out", folder + "/r.pdf", "--yes"}, 2, "--yes is not an option of report"},
        {{"report", "--out", folder + "/no-such-folder/r.pdf"}, 1, "cannot write the report "},
        {{"report", "--out", "/etc/passwd/r.html"}, 1, "Not a directory"},
        {{"report", "--out", folder + "/taken.pdf"}, 1, "Is a directory"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args.back());
        // No port: the name is judged before any is opened.
        Args args = row.args;
        args.insert(args.end(), {"--port", "/dev/metermonitor-no-such-port"});
        const CliRun run = Meterctl(args);
        EXPECT_EQ(run.status, row.status) << run.err;
        EXPECT_NE(run.err.find(row.says), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("no such device"), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/r.pdf"));
}

}  // namespace
