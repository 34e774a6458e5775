// SPDX-License-Identifier: GPL-3.0-or-later
// Files written whole or not at all: the new bytes or the old ones, never a part, never
// through a symlink, no temporary left behind; and small files read whole without waiting on
// a FIFO or a device.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>

#include "core/WholeFile.h"

namespace {

namespace fs = std::filesystem;

std::string Text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class WholeFile : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::path(testing::TempDir()) /
                ("whole-file-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "elsewhere");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

TEST_F(WholeFile, NewOrReplacedWholeAndReadableAsTheUmaskAllows) {
    const fs::path job = m_dir / "job.json";
    const mode_t mask = umask(022);
    ASSERT_EQ(ReplaceFile(job.string(), "{\"pt\": 100}\n"), 0);
    EXPECT_EQ(Text(job), "{\"pt\": 100}\n");
    EXPECT_EQ(fs::status(job).permissions(), fs::perms(0644));
    ASSERT_EQ(ReplaceFile(job.string(), "{}\n"), 0);
    umask(mask);
    EXPECT_EQ(Text(job), "{}\n");
    EXPECT_EQ(Names(m_dir), (std::set<std::string>{"elsewhere", "job.json"}))
        << "no temporary left";
}

// A symlink another user put at the name, or at the old fixed temporary names: the file
// replaces the link at the name, and no link's target is written.
TEST_F(WholeFile, NeverThroughASymlink) {
    const fs::path target = m_dir / "elsewhere" / "passwd";
    std::ofstream(target) << "root:x:0:0\n";
    const fs::path report = m_dir / "report.html";
    for (const fs::path& link : {report, fs::path(report.string() + ".tmp"),
                                 m_dir / ".report.html.tmp", m_dir / ".report.html"}) {
        fs::create_symlink(target, link);
    }
    ASSERT_EQ(ReplaceFile(report.string(), "<html></html>\n"), 0);
    EXPECT_EQ(Text(target), "root:x:0:0\n");
    EXPECT_FALSE(fs::is_symlink(report));
    EXPECT_EQ(Text(report), "<html></html>\n");
    EXPECT_EQ(Names(m_dir), (std::set<std::string>{"elsewhere", "report.html", "report.html.tmp",
                                                   ".report.html.tmp", ".report.html"}));
}

TEST_F(WholeFile, AFailureLeavesTheOldBytesAndNoTemporary) {
    const fs::path report = m_dir / "report.html";
    const std::string old = "<html>the report of last week</html>\n";
    std::ofstream(report) << old;
    // The library's own code in this process: the limit's signal is ignored, its write fails.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small{4096, limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int error = ReplaceFile(report.string(), std::string(10000, 'x'));
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(Text(report), old);
    EXPECT_EQ(Names(m_dir), (std::set<std::string>{"elsewhere", "report.html"}));

    EXPECT_EQ(ReplaceFile((m_dir / "missing" / "r.html").string(), "x"), ENOENT);
    EXPECT_EQ(ReplaceFile((m_dir / "elsewhere").string(), "x"), EISDIR);
    EXPECT_TRUE(fs::is_empty(m_dir / "elsewhere"));
}

// Waits at most a few seconds: a read that blocks fails the test instead of hanging it.
SmallFile ReadWithin(const std::string& path, std::size_t limit) {
    auto done = std::make_shared<std::promise<SmallFile>>();
    std::future<SmallFile> read = done->get_future();
    std::thread([done, path, limit] { done->set_value(ReadSmallFile(path, limit)); }).detach();
    if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << path << ": the read blocks";
        return {};
    }
    return read.get();
}

TEST_F(WholeFile, SmallFilesOnlyRegularAndWithinTheLimit) {
    const std::string fifo = (m_dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(m_dir / "four") << "abcd";
    std::ofstream(m_dir / "five") << "abcde";
    std::ofstream(m_dir / "empty");
    using O = SmallFile::Outcome;
    const struct {
        std::string path;
        O outcome;
        std::string text;
    } rows[] = {
        {(m_dir / "four").string(), O::Read, "abcd"},
        {(m_dir / "empty").string(), O::Read, ""},
        {(m_dir / "five").string(), O::TooLarge, ""},
        {fifo, O::NotRegular, ""},
        {"/dev/zero", O::NotRegular, ""},
        {(m_dir / "elsewhere").string(), O::NotRegular, ""},
        {(m_dir / "missing").string(), O::Failed, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        const SmallFile file = ReadWithin(row.path, 4);
        EXPECT_EQ(file.outcome, row.outcome);
        EXPECT_EQ(file.text, row.text);
        EXPECT_EQ(file.error, row.outcome == O::Failed ? ENOENT : 0);
    }
    EXPECT_TRUE(S_ISFIFO(ReadWithin(fifo, 4).mode));
}

}  // namespace
