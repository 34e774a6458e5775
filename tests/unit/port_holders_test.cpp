// SPDX-License-Identifier: GPL-3.0-or-later
// The processes holding a device, found through a directory laid out as /proc: which count,
// which are passed over, and how each is named.

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "link/PortHolders.h"

namespace {

namespace fs = std::filesystem;

class PortHolders : public ::testing::Test {
protected:
    void SetUp() override {
        int slave = -1;
        char name[256] = {};
        ASSERT_EQ(::openpty(&m_master, &slave, name, nullptr, nullptr), 0);
        ::close(slave);
        m_slave = name;
        m_index = std::stoi(m_slave.substr(m_slave.rfind('/') + 1));
        m_root = fs::path(testing::TempDir()) / ("proc-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override {
        fs::remove_all(m_root);
        ::close(m_master);
    }

    // A process of the fixture: its comm (none when empty) and its descriptors.
    void Process(const std::string& pid, const std::string& comm,
                 const std::vector<std::pair<std::string, std::string>>& fds) {
        const fs::path dir = m_root / pid;
        fs::create_directories(dir / "fd");
        if (!comm.empty()) {
            std::ofstream(dir / "comm") << comm << "\n";
        }
        for (const auto& [fd, target] : fds) {
            fs::create_symlink(target, dir / "fd" / fd);
        }
    }
    void File(const std::string& path, const std::string& text) {
        fs::create_directories((m_root / path).parent_path());
        std::ofstream(m_root / path) << text;
    }

    int m_master = -1;
    std::string m_slave;
    int m_index = 0;
    fs::path m_root;
};

TEST_F(PortHolders, CountsRivalsAndPassesOverTheLinesFarEnd) {
    Process("100", "mbpoll", {{"0", "/dev/null"}, {"3", m_slave}});
    // A simulator holds the slave and the master of the same terminal: it is the meter.
    Process("200", "metersim", {{"3", m_slave}, {"4", "/dev/ptmx"}});
    File("200/fdinfo/4", "pos:\t0\nflags:\t02\ntty-index:\t" + std::to_string(m_index) + "\n");
    // A master of another terminal makes no far end of this one.
    Process("250", "rival", {{"3", "/dev/ptmx"}, {"7", m_slave}});
    File("250/fdinfo/3", "pos:\t0\ntty-index:\t" + std::to_string(m_index + 1) + "\n");
    Process("300", "gone", {{"3", "/dev/no-such-device"}});
    Process("400", "self", {{"3", m_slave}});
    Process("500", "files", {{"3", (m_root / "500" / "comm").string()}, {"4", "/dev/zero"}});
    // No comm: the first argument names it.
    Process("700", "", {{"9", m_slave}});
    File("700/cmdline", std::string("/usr/bin/mbpoll\0-m\0rtu\0", 24));
    Process("self", "not a process", {{"3", m_slave}});
    File("800", "a file where a process would be");

    const std::vector<PortHolder> expected = {{100, "mbpoll"}, {250, "rival"}, {700, "mbpoll"}};
    EXPECT_EQ(FindPortHolders(m_slave, m_root.string(), 400), expected);

    // The device by another name (a link, as socat makes) is the same device.
    const fs::path link = m_root / "ttyV0";
    fs::create_symlink(m_slave, link);
    EXPECT_EQ(FindPortHolders(link.string(), m_root.string(), 400), expected);
}

TEST_F(PortHolders, NothingForWhatIsNoDevice) {
    Process("100", "mbpoll", {{"3", "/dev/null"}});
    EXPECT_TRUE(FindPortHolders("/dev/no-such-device", m_root.string(), 1).empty());
    EXPECT_TRUE(FindPortHolders((m_root / "100" / "comm").string(), m_root.string(), 1).empty());
    EXPECT_TRUE(FindPortHolders(m_slave, (m_root / "missing").string(), 1).empty());
    // /dev/null itself is a character device, held by 100.
    EXPECT_EQ(FindPortHolders("/dev/null", m_root.string(), 1),
              (std::vector<PortHolder>{{100, "mbpoll"}}));
}

// The real /proc: a child holding the slave is found and named.
TEST_F(PortHolders, FindsAChildHoldingTheDevice) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(m_master);
        const std::string script = "exec 3<>\"$0\"; exec sleep 30";
        ::execlp("bash", "bash", "-c", script.c_str(), m_slave.c_str(), nullptr);
        ::_exit(127);
    }
    std::vector<PortHolder> found;
    for (int i = 0; i < 500 && found.empty(); ++i) {
        ::usleep(10000);
        found = FindPortHolders(m_slave);
        // Until it execs sleep, the child is bash.
        if (!found.empty() && found[0].command != "sleep") {
            found.clear();
        }
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(found, (std::vector<PortHolder>{{child, "sleep"}}));
}

}  // namespace
