// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl report against metersim, with no display: every part of the certificate found
// again in the PDF's text (pdftotext) and in the HTML page, page by page; the fields
// remembered for the next report; a meter that does not answer reported as such; a panel's
// summary and certificates in both languages; the language from --lang and the locale; each
// report with only its own meter's writes; the day's certificate numbers; the file errors.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "core/JournalReader.h"
#include "meter/MeterMap.h"
#include "meter/WiringCheck.h"
#include "res/ReportTexts.h"
#include "tests/support/CliRun.h"
#include "tests/support/MetersimProcess.h"
#include "tests/support/ReportText.h"
#include "words/English.h"
#include "words/WiringWords.h"

namespace {

using Args = std::vector<std::string>;

constexpr const char* kLocaleVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

std::string Folder() {
    static const std::string folder = [] {
        std::string path = JournalHome() + "/reports";
        std::filesystem::create_directories(path);
        // meterctl must need no display: whatever the tests run under is hidden from it.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
        // English unless a test asks for another locale.
        for (const char* name : kLocaleVariables) {
            unsetenv(name);
        }
        return path;
    }();
    return folder;
}

// The locale variables for one run, put back as they were (unset) afterwards.
class Locale {
public:
    Locale(const char* lcAll, const char* lcMessages, const char* lang) {
        const char* values[] = {lcAll, lcMessages, lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i] != nullptr) {
                setenv(kLocaleVariables[i], values[i], 1);
            }
        }
    }
    ~Locale() {
        for (const char* name : kLocaleVariables) {
            unsetenv(name);
        }
    }
    Locale(const Locale&) = delete;
    Locale& operator=(const Locale&) = delete;
};

std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char day[16];
    std::strftime(day, sizeof day, "%Y%m%d", &local);
    return day;
}

std::string SequenceFile() {
    return JournalHome() + "/metermonitor/certificates.json";
}

// Every text the report must hold, white space squeezed out.
void ExpectFields(const std::string& text, const std::vector<std::string>& wanted) {
    const std::string squeezed = Squeezed(text);
    for (const std::string& want : wanted) {
        EXPECT_NE(squeezed.find(Squeezed(want)), std::string::npos) << want << "\n" << text;
    }
}

void ExpectAbsent(const std::string& text, const std::vector<std::string>& unwanted) {
    const std::string squeezed = Squeezed(text);
    for (const std::string& absent : unwanted) {
        EXPECT_EQ(squeezed.find(Squeezed(absent)), std::string::npos) << absent << "\n" << text;
    }
}

// One page of a PDF.
std::string PdfPage(const std::string& path, int page) {
    const std::string pageFile = path + ".page.txt";
    const std::string command = "pdftotext -enc UTF-8 -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " '" + path + "' '" + pageFile + "'";
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    const std::string text = FileText(pageFile);
    std::filesystem::remove(pageFile);
    return text;
}

// The pages of a PDF, up to the first that is not there.
std::vector<std::string> PdfPages(const std::string& path) {
    std::vector<std::string> pages;
    for (int page = 1; page < 50; ++page) {
        std::string text = PdfPage(path, page);
        if (text.empty()) {
            break;
        }
        pages.push_back(std::move(text));
    }
    return pages;
}

// The texts of a clean 3p4w meter's certificate after `set ct 5`, in English.
std::vector<std::string> ExpectedTexts(const JournalEntry& write, const std::string& device) {
    std::vector<std::string> texts = {
        "Commissioning certificate", "Certificate no. 一号变电站-North-" + Today() + "-",
        "Wiring check: Normal", "checks normal", "Site", "一号变电站 North", "Panel", "P-4",
        "Meter tag", "M-17", "Maker", "Korvex", "Model", "KX-3", "Serial number", "SN 0042",
        "Engineer", "Li Wei", "Customer", "ACME Ltd", "Made", "Port", device, "Line", "9600,N,8,2",
        "Address", "3-phase 4-wire (unbalanced)", "PT", "CT", "5", "All times are local time (UTC",
        // The reading in the window's names and SI units.
        "Reading", "Median of 3 readings, the last read at", "Quantity", "Value", "Phase A voltage",
        "Line CA voltage", "Hz", " V",
        // The signatures.
        "Acceptance", "Name", "Signature", "Date",
        // The wiring check, as the window's wiring view says it.
        "Wiring check", "Result: Normal", "Normal",
        // The settings as read.
        "Settings", "Accuracy class", "Class 0.5", "Baud rate", "9600", "Parity", "no parity",
        "Decimal exponent", "Byte 11", "(shown, not applied)",
        // This meter's write.
        "Journal", "to the meter at address 1 on " + device, write.id, "meterctl", "CT ratio 5",
        "confirmed", "CT 1 → 5",
        // The polls made for the report.
        "Line statistics", "Polls: 3", "Failed: 0", "Failure rate: 0.0%"};
    for (const meter::WiringCheck check : meter::ChecksOfMode(*meter::WiringModeOfCode(0))) {
        texts.push_back(CheckText(check, EnglishText));
    }
    return texts;
}

const Args kRecord = {"--site",   "一号变电站 North", "--panel",    "P-4",     "--meter",
                      "M-17",     "--maker",          "Korvex",     "--model", "KX-3",
                      "--serial", "SN 0042",          "--engineer", "Li Wei",  "--customer",
                      "ACME Ltd"};

Args Joined(Args args, const Args& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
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
    const CliRun made = Meterctl(Joined(
        {"report", "--port", device, "--out", pdf, "--samples", "3", "--since", "2000-01-01"},
        kRecord));
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.err.find("report written to " + pdf + " (certificate 一号变电站-North-"),
              std::string::npos)
        << made.err;
    EXPECT_EQ(FileText(pdf).rfind("%PDF-", 0), 0u);
    // Written whole and renamed: nothing of the temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
    if (!HavePdfToText()) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is missing: the PDF's text is not read";
    }
    const std::string text = PdfText(pdf);
    ExpectFields(text, ExpectedTexts(write, device));
    // The first page: the verdict before the record, the reading and the signatures; the
    // details after it; the pages numbered.
    const std::vector<std::string> pages = PdfPages(pdf);
    ASSERT_GE(pages.size(), 2u) << text;
    ExpectFields(pages[0], {"Wiring check: Normal", "Serial number", "Phase A voltage",
                            "Acceptance", "Page 1 of " + std::to_string(pages.size())});
    ExpectAbsent(pages[0], {"Result: Normal", "Line statistics"});
    const std::string first = Squeezed(pages[0]);
    EXPECT_LT(first.find("Wiringcheck:Normal"), first.find(Squeezed("Site一号变电站 North")));
    ExpectFields(pages.back(), {"Line statistics", "Page " + std::to_string(pages.size()) + " of " +
                                                       std::to_string(pages.size())});
    // Times to the second with the zone said once; SI units, none of the boxes' spellings.
    EXPECT_TRUE(
        std::regex_search(Squeezed(text), std::regex(R"(lastreadat\d{4}-\d\d-\d\d\d\d:\d\d:\d\d)")))
        << text;
    EXPECT_FALSE(std::regex_search(text, std::regex(R"(\d\d:\d\d:\d\d\.\d)"))) << text;
    EXPECT_FALSE(std::regex_search(text, std::regex(R"(\d (KV|KW|KWh|KVar|KVA|Var)\b)"))) << text;

    // The page, with the fields of the last report: none given this time.
    const std::string html = folder + "/report.html";
    const CliRun page = Meterctl(
        {"report", "--port", device, "--out", html, "--samples", "3", "--since", "2000-01-01"});
    ASSERT_EQ(page.status, 0) << page.err;
    EXPECT_NE(FileText(html).find("<meta charset=\"utf-8\">"), std::string::npos);
    ExpectFields(HtmlText(html), ExpectedTexts(write, device));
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
    EXPECT_NE(squeezed.find("Engineer—"), std::string::npos) << text;
    EXPECT_NE(squeezed.find("Readat"), std::string::npos) << text;
    // From local midnight on.
    EXPECT_TRUE(
        std::regex_search(squeezed, std::regex(R"(Thewritesfrom\d{4}-\d\d-\d\d00:00:00on)")))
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
    EXPECT_EQ(run.err.find("checked the median"), std::string::npos) << run.err;
    // No reading, no number: the certificate of nothing is not one of the day's.
    ExpectFields(HtmlText(html),
                 {"Wiring check: Cannot tell", "No reading: the meter gave no valid reply.",
                  "Certificate no. —", "Polls: 2", "Failed: 2", "Failure rate: 100.0%"});
}

// A panel of three meters, the last silent: a summary row each, a certificate for each that
// answered, every page numbered of all; in English and in Chinese.
TEST(CliReport, APanelHasASummaryPageThenEachMetersCertificate) {
    const std::string folder = Folder();
    if (!HavePdfToText()) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is missing: the PDF's text is not read";
    }
    Metersim sim({"--address", "1,2", "--fault", "ptlow"});
    const std::string device = sim.FirstLine();
    const struct {
        const char* lang;
        std::vector<std::string> summary;
        std::vector<std::string> certificate;
        std::string page;  // "Page %d of %d" in the language
    } languages[] = {
        {"en",
         {"Panel commissioning summary", "Meter tag", "Address", "Verdict", "Read at",
          "Certificate no.", "F1", "F2", "F9", "Fault", "No reading",
          "3 meters, 2 with a reading."},
         {"Commissioning certificate", "Wiring check: Fault", "Fault: PT ratio (Meter), measured",
          "limit", "Panel", "P-4"},
         "Page %d of %d"},
        {"zh",
         {"配电柜调试汇总", "仪表位号", "地址", "结论", "读数时间", "证书编号", "F1", "F2", "F9",
          "异常", "无读数", "共 3 台仪表，2 台有读数。"},
         {"调试证书", "接线检查结论：异常", "异常：PT变比（仪表），测得", "限值", "配电柜", "P-4"},
         "第 %d 页，共 %d 页"},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.lang);
        const std::string pdf = folder + "/panel-" + language.lang + ".pdf";
        const CliRun run = Meterctl(
            {"report",   "--port",    device,    "--address", "1,2,9",  "--meter",     "F1,F2,F9",
             "--serial", "S1,S2,S9",  "--panel", "P-4",       "--lang", language.lang, "--samples",
             "1",        "--timeout", "200",     "--retries", "0",      "--out",       pdf});
        // The highest of the meters' statuses: the silent one's.
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("no valid reply from meter 9"), std::string::npos) << run.err;
        const std::vector<std::string> pages = PdfPages(pdf);
        // The summary, then each answering meter's certificate, which begins with its verdict.
        ASSERT_GE(pages.size(), 3u) << PdfText(pdf);
        const auto pageOf = [&](std::size_t i) {
            char text[64];
            std::snprintf(text, sizeof text, language.page.c_str(), static_cast<int>(i + 1),
                          static_cast<int>(pages.size()));
            return std::string(text);
        };
        ExpectFields(pages[0], language.summary);
        std::vector<std::size_t> firstPages;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            ExpectFields(pages[i], {pageOf(i)});
            if (Squeezed(pages[i]).find(Squeezed(language.certificate[1])) != std::string::npos) {
                firstPages.push_back(i);
            }
        }
        ASSERT_EQ(firstPages.size(), 2u) << PdfText(pdf);
        EXPECT_EQ(firstPages[0], 1u);
        for (std::size_t m = 0; m < firstPages.size(); ++m) {
            const std::string meter = std::to_string(m + 1);
            ExpectFields(pages[firstPages[m]], language.certificate);
            ExpectFields(pages[firstPages[m]], {"F" + meter, "S" + meter});
        }
        // The silent meter has its row and nothing more.
        for (std::size_t i = 1; i < pages.size(); ++i) {
            ExpectAbsent(pages[i], {"F9", "S9"});
        }
    }
}

// Chinese when --lang zh, or when the first of LC_ALL, LC_MESSAGES and LANG that is set
// starts with zh; English otherwise.
TEST(CliReport, TheLanguageFromLangOrTheLocale) {
    const std::string folder = Folder();
    Metersim sim({});
    const std::string device = sim.FirstLine();
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::optional<std::string> option;
        bool chinese;
    } rows[] = {
        {nullptr, nullptr, nullptr, std::nullopt, false},
        {nullptr, nullptr, "zh_CN.UTF-8", std::nullopt, true},
        {nullptr, nullptr, "en_US.UTF-8", std::nullopt, false},
        {nullptr, "zh_TW.UTF-8", "en_US.UTF-8", std::nullopt, true},
        {"C", "zh_CN.UTF-8", "zh_CN.UTF-8", std::nullopt, false},
        {"zh_CN.UTF-8", "en_US.UTF-8", nullptr, std::nullopt, true},
        // An empty variable is as good as none.
        {"", "", "zh_CN.UTF-8", std::nullopt, true},
        {nullptr, nullptr, "zh_CN.UTF-8", "en", false},
        {"C", nullptr, nullptr, "zh", true},
    };
    const std::string html = folder + "/language.html";
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.lcAll ? row.lcAll : "-") + " " +
                     (row.lcMessages ? row.lcMessages : "-") + " " + (row.lang ? row.lang : "-") +
                     " " + row.option.value_or("-"));
        const Locale locale(row.lcAll, row.lcMessages, row.lang);
        Args args = {"report", "--port", device, "--samples", "1", "--out", html};
        if (row.option) {
            args.insert(args.end(), {"--lang", *row.option});
        }
        const CliRun run = Meterctl(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string page = FileText(html);
        EXPECT_EQ(page.find("调试证书") != std::string::npos, row.chinese);
        EXPECT_EQ(page.find("Commissioning certificate") != std::string::npos, !row.chinese);
        EXPECT_NE(page.find(row.chinese ? "lang=\"zh-CN\"" : "lang=\"en\""), std::string::npos);
    }
}

// Two meters on two ports and a second meter on the first: each report lists only the writes
// to its own meter, unless every meter's are asked for.
TEST(CliReport, EachReportListsOnlyItsOwnMetersWrites) {
    const std::string folder = Folder();
    Metersim one({"--address", "1,2"});
    Metersim two({});
    const std::string first = one.FirstLine();
    const std::string second = two.FirstLine();
    const auto write = [](const Args& args) {
        const CliRun run = Meterctl(args);
        EXPECT_EQ(run.status, 0) << run.err;
        return ReadJournal(JournalFile()).entries.back().id;
    };
    const std::string onFirst = write({"set", "ct", "5", "--port", first});
    const std::string onFirstsSecond = write({"set", "ct", "7", "--port", first, "--address", "2"});
    const std::string onSecond = write({"set", "pt", "10", "--port", second});

    const struct {
        std::string port;
        std::string address;
        bool allMeters;
        std::vector<std::string> listed;
        std::vector<std::string> left;
    } rows[] = {
        {first, "1", false, {onFirst}, {onFirstsSecond, onSecond}},
        {first, "2", false, {onFirstsSecond}, {onFirst, onSecond}},
        {second, "1", false, {onSecond}, {onFirst, onFirstsSecond}},
        {second, "1", true, {onFirst, onFirstsSecond, onSecond}, {}},
    };
    const std::string html = folder + "/own.html";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.port + " " + row.address + (row.allMeters ? " all" : ""));
        Args args = {"report",    "--port", row.port, "--address", row.address,
                     "--samples", "1",      "--out",  html};
        if (row.allMeters) {
            args.push_back("--all-meters");
        }
        ASSERT_EQ(Meterctl(args).status, 0);
        const std::string text = HtmlText(html);
        ExpectFields(text, row.listed);
        ExpectAbsent(text, row.left);
    }
}

// The day's sequence: a report made again gets the next number, a panel one for each meter
// with a reading; a file kept from another day starts the day at 1.
TEST(CliReport, CertificateNumbersFollowEachOtherInADay) {
    const std::string folder = Folder();
    Metersim sim({"--address", "1,2"});
    const std::string device = sim.FirstLine();
    std::filesystem::create_directories(JournalHome() + "/metermonitor");
    std::ofstream(SequenceFile()) << "{\"day\": \"19990101\", \"last\": 41}\n";
    const std::string html = folder + "/numbered.html";
    const std::string stem = "Depot-" + Today() + "-";
    const struct {
        Args args;
        std::vector<std::string> numbers;
    } runs[] = {
        {{}, {stem + "001"}},
        {{}, {stem + "002"}},
        {{"--address", "1,2"}, {stem + "003", stem + "004"}},
    };
    for (const auto& run : runs) {
        const CliRun made = Meterctl(
            Joined({"report", "--port", device, "--site", "Depot", "--samples", "1", "--out", html},
                   run.args));
        ASSERT_EQ(made.status, 0) << made.err;
        ExpectFields(HtmlText(html), run.numbers);
        std::string said = "(certificate ";
        for (const std::string& number : run.numbers) {
            said += number + (number == run.numbers.back() ? ")" : ", ");
        }
        EXPECT_NE(made.err.find(said), std::string::npos) << made.err;
    }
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
