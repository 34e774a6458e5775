// SPDX-License-Identifier: GPL-3.0-or-later
// The report's parts that need no meter: the certificate numbers and the day's sequence kept
// between programs, the lines of one meter's writes, the per-meter fields of a panel, and the
// pages of the PDF (numbered, no heading left at a page's foot), read back with pdftotext.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli/texts/ReportFields.h"
#include "core/WholeFile.h"
#include "report/CertificateNumber.h"
#include "report/ReportFile.h"
#include "report/ReportJournal.h"
#include "report/ReportPdf.h"
#include "tests/support/ReportText.h"

namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        char name[] = "/tmp/report-test-XXXXXX";
        m_path = mkdtemp(name);
    }
    ~TempFolder() { fs::remove_all(m_path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

TEST(CertificateNumber, SiteDayAndSequence) {
    const struct {
        const char* site;
        int sequence;
        const char* number;
    } rows[] = {
        {"Depot", 1, "Depot-20250307-001"},
        {"一号变电站 North", 12, "一号变电站-North-20250307-012"},
        {"  A / B\\C  ", 3, "A-B-C-20250307-003"},
        {"", 7, "20250307-007"},
        {"Depot", 1234, "Depot-20250307-1234"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(report::CertificateNumber(row.site, "20250307", row.sequence), row.number)
            << row.site;
    }
    // The local day, not UTC's: 23:30 UTC is the next day at +08:00.
    EXPECT_EQ(report::DayText(1741390200000, 0), "20250307");
    EXPECT_EQ(report::DayText(1741390200000, 8 * 3600), "20250308");
    EXPECT_EQ(report::CertificateSequencePath("/home/u/.local/share/metermonitor/journal.jsonl"),
              "/home/u/.local/share/metermonitor/certificates.json");
}

TEST(CertificateNumber, TheDaysSequenceGoesOnAndANewDayStartsAtOne) {
    const TempFolder folder;
    // The folder is made when missing.
    const std::string path = folder.Path() + "/data/metermonitor/certificates.json";
    const auto take = [&](const std::string& day, int count) {
        const report::TakenNumbers taken = report::TakeCertificateNumbers(path, "S", day, count);
        EXPECT_EQ(taken.error, 0);
        return taken.numbers;
    };
    EXPECT_EQ(take("20250307", 1), (std::vector<std::string>{"S-20250307-001"}));
    EXPECT_EQ(take("20250307", 2), (std::vector<std::string>{"S-20250307-002", "S-20250307-003"}));
    EXPECT_EQ(take("20250308", 1), (std::vector<std::string>{"S-20250308-001"}));
    // A file that does not read starts the day again rather than failing the report.
    std::ofstream(path) << "{\"day\": \"20250308\", \"last\": ";
    EXPECT_EQ(take("20250308", 1), (std::vector<std::string>{"S-20250308-001"}));
    // Nothing is taken where nothing can be kept.
    const report::TakenNumbers refused =
        report::TakeCertificateNumbers("/proc/metermonitor/certificates.json", "S", "20250308", 1);
    EXPECT_NE(refused.error, 0);
    EXPECT_TRUE(refused.numbers.empty());
}

// The window and meterctl may take numbers at once: the lock keeps them apart.
TEST(CertificateNumber, TwoTakingAtOnceNeverGetTheSameNumber) {
    const TempFolder folder;
    const std::string path = folder.Path() + "/certificates.json";
    std::vector<std::string> numbers[4];
    std::vector<std::thread> takers;
    for (auto& mine : numbers) {
        takers.emplace_back([&path, &mine] {
            for (int i = 0; i < 25; ++i) {
                for (std::string& n :
                     report::TakeCertificateNumbers(path, "", "20250307", 1).numbers) {
                    mine.push_back(std::move(n));
                }
            }
        });
    }
    for (std::thread& taker : takers) {
        taker.join();
    }
    std::set<std::string> all;
    for (const auto& mine : numbers) {
        all.insert(mine.begin(), mine.end());
    }
    EXPECT_EQ(all.size(), 100u);
    EXPECT_EQ(*all.rbegin(), "20250307-100");
}

JournalEntry Write(const std::string& id, const std::string& port, int address,
                   const std::string& kind = "ct", const std::string& value = "5") {
    JournalEntry e;
    e.id = id;
    e.port = port;
    e.address = address;
    e.kind = kind;
    e.value = value;
    return e;
}

JournalEntry FollowUp(const std::string& id, const std::string& follows) {
    JournalEntry e;
    e.followUp = true;
    e.id = id;
    e.follows = follows;
    return e;
}

// The writes to a meter are those sent to its address on its port, or that moved it there;
// a follow-up goes with its write; a port named by a link is the device it points at.
TEST(MeterLines, OnlyTheWritesToThisMeterWithTheirFollowUps) {
    const TempFolder folder;
    const std::string device = folder.Path() + "/ttyUSB0";
    const std::string link = folder.Path() + "/usb-FTDI_A50285BI-if00-port0";
    std::ofstream(device) << "";
    fs::create_symlink(device, link);
    const std::vector<JournalEntry> entries = {
        Write("w1", device, 1),
        FollowUp("f1", "w1"),
        Write("w2", device, 2),
        FollowUp("f2", "w2"),
        Write("w3", "/dev/ttyUSB1", 1),
        Write("w4", link, 1, "pt", "100"),
        Write("w5", device, 2, "address", "1"),
        Write("w6", device, 1, "address", "9"),
        Write("w7", "rtu+tcp://10.0.0.5:4001", 1),
        FollowUp("f8", "w-not-in-the-file"),
    };
    const struct {
        std::string port;
        int address;
        std::vector<std::string> ids;
    } rows[] = {
        {device, 1, {"w1", "f1", "w4", "w5", "w6"}},
        {link, 1, {"w1", "f1", "w4", "w5", "w6"}},
        {device, 2, {"w2", "f2", "w5"}},
        {device, 9, {"w6"}},
        {"/dev/ttyUSB1", 1, {"w3"}},
        {"rtu+tcp://10.0.0.5:4001", 1, {"w7"}},
        {"/dev/ttyUSB9", 1, {}},
    };
    for (const auto& row : rows) {
        std::vector<std::string> ids;
        for (const JournalEntry* entry : report::MeterLines(entries, row.port, row.address)) {
            ids.push_back(entry->id);
        }
        EXPECT_EQ(ids, row.ids) << row.port << " " << row.address;
    }
}

TEST(PerMeter, OneValueEachOrOneForAll) {
    using Values = std::optional<std::vector<std::string>>;
    const struct {
        const char* value;
        std::size_t meters;
        bool eachOwn;
        Values values;
    } rows[] = {
        {"Feeder 3, north", 1, true, std::vector<std::string>{"Feeder 3, north"}},
        {"F1, F2 ,F5", 3, true, std::vector<std::string>{"F1", "F2", "F5"}},
        {"F1,,F5", 3, true, std::vector<std::string>{"F1", "", "F5"}},
        {"F1,F2", 3, true, std::nullopt},
        {"F1", 3, true, std::nullopt},
        {"", 3, true, std::vector<std::string>{"", "", ""}},
        {"Korvex", 2, false, std::vector<std::string>{"Korvex", "Korvex"}},
        {"Korvex, Ltd", 3, false,
         std::vector<std::string>{"Korvex, Ltd", "Korvex, Ltd", "Korvex, Ltd"}},
        {"KX-3,KX-5", 2, false, std::vector<std::string>{"KX-3", "KX-5"}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(cli::PerMeter(row.value, row.meters, row.eachOwn), row.values)
            << row.value << " " << row.meters;
    }
}

// One page of a PDF.
std::string PageText(const std::string& path, int page) {
    const std::string out = path + ".txt";
    const std::string command = "pdftotext -enc UTF-8 -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " '" + path + "' '" + out + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    return FileText(out);
}

// Whatever comes before it, a heading shares its page with its table's first row, and every
// page says its number of all.
TEST(ReportPdf, AHeadingStaysWithItsTableAndEveryPageIsNumbered) {
    if (!HavePdfToText()) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is missing: the PDF's text is not read";
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    report::EnsureGuiApplication();
    const TempFolder folder;
    const std::string path = folder.Path() + "/pages.pdf";
    // Enough filler lines to bring the heading down the page past its foot, one at a time.
    for (int filler = 40; filler <= 90; filler += 2) {
        SCOPED_TRACE(filler);
        report::Section before;
        before.heading = "Before";
        for (int i = 0; i < filler; ++i) {
            before.lines.push_back("filler line " + std::to_string(i));
        }
        report::Section kept;
        kept.heading = "KeptHeading";
        kept.table = report::Table{{"Column"}, {{{"FirstRow"}}, {{"SecondRow"}}}};
        report::Document document;
        document.language = "en";
        document.pageOf = "Page %d of %d";
        document.parts = {{"Title", "", "Footer", {before, kept}}};
        ASSERT_EQ(ReplaceFile(path, report::ReportPdf(document)), 0);
        std::vector<std::string> pages;
        for (int page = 1;; ++page) {
            const std::string text = PageText(path, page);
            if (text.empty()) {
                break;
            }
            pages.push_back(text);
        }
        ASSERT_FALSE(pages.empty());
        int headingPage = -1;
        int rowPage = -1;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const std::string numbered =
                "Page " + std::to_string(i + 1) + " of " + std::to_string(pages.size());
            EXPECT_NE(pages[i].find(numbered), std::string::npos) << pages[i];
            EXPECT_NE(pages[i].find("Footer"), std::string::npos);
            if (pages[i].find("KeptHeading") != std::string::npos) {
                headingPage = static_cast<int>(i);
            }
            if (pages[i].find("FirstRow") != std::string::npos) {
                rowPage = static_cast<int>(i);
            }
        }
        EXPECT_NE(headingPage, -1);
        EXPECT_EQ(headingPage, rowPage) << pages[static_cast<std::size_t>(headingPage)];
    }
}

}  // namespace
