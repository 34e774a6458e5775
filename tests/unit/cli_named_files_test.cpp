// SPDX-License-Identifier: GPL-3.0-or-later
// The files named on meterctl's command line: the MQTT login, the configuration and the job
// are read only when they are regular files of a sensible size (a FIFO is refused without
// waiting), the login only as text; under systemd the login comes from its credential, whose
// modes (0400, or 0440 through an ACL on its tmpfs fallback) pass the check; and the sample
// configuration of the service is one watch takes.

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli/commands/Commands.h"
#include "cli/options/CliOptions.h"
#include "cli/options/ConfigFile.h"
#include "cli/options/MqttSettings.h"

using namespace cli;

namespace {

namespace fs = std::filesystem;

// Runs `read` on a thread of its own: one that blocks fails the test instead of hanging it.
bool FinishesWithin(const std::function<void()>& read) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([done, read] {
        read();
        done->set_value();
    }).detach();
    return finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

class NamedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::path(testing::TempDir()) /
                ("meterctl-files-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        unsetenv(kCredentialsDirectoryVariable);
    }
    void TearDown() override {
        unsetenv(kCredentialsDirectoryVariable);
        unsetenv(kMqttUsernameVariable);
        unsetenv(kMqttPasswordVariable);
        fs::remove_all(m_dir);
    }
    std::string Write(const std::string& name, const std::string& text, mode_t mode = 0600) {
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        chmod(path.c_str(), mode);
        return path;
    }

    fs::path m_dir;
};

// Anything but a small regular text file is refused with the reason, whatever the mode.
TEST_F(NamedFiles, TheLoginOnlyFromASmallTextFile) {
    const std::string fifo = (m_dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* name;
        std::string path;
        const char* reason;
    } rows[] = {
        {"a FIFO", fifo, " is a FIFO, not a regular file"},
        {"a device", "/dev/zero", " is a character device, not a regular file"},
        {"a folder", m_dir.string(), " is a folder, not a regular file"},
        {"10 MB", Write("big", "meters\n" + std::string(10 * 1024 * 1024, 'p') + "\n"),
         " is larger than 64 KiB and is not read"},
        {"binary",
         Write("binary", std::string("meters\n\x7f"
                                     "ELF\x02\x01\x01\0\0\0",
                                     14)),
         " hold control bytes: not a text file of a user name and a password"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string error;
        std::optional<MqttLogin> login;
        ASSERT_TRUE(FinishesWithin([&] { login = ReadMqttLogin(row.path, &error); }));
        EXPECT_FALSE(login.has_value());
        EXPECT_EQ(error, "the MQTT credentials " + row.path + row.reason);
    }
    std::string error;
    const auto login = ReadMqttLogin(Write("good", "meters\npass word\r\n"), &error);
    ASSERT_TRUE(login) << error;
    EXPECT_EQ(login->password, "pass word");
}

TEST_F(NamedFiles, TheConfigurationAndTheJobToo) {
    const std::string fifo = (m_dir / "board1.conf").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    std::optional<std::vector<std::string>> arguments;
    ASSERT_TRUE(FinishesWithin([&] {
        arguments = WithConfigFile({"watch", "--config", fifo}, &error);
    }));
    EXPECT_FALSE(arguments.has_value());
    EXPECT_EQ(error, fifo + " is a FIFO, not a regular file");
    const std::string huge = Write("huge.conf", std::string(2 * 1024 * 1024, '#'));
    EXPECT_FALSE(WithConfigFile({"watch", "--config", huge}, &error).has_value());
    EXPECT_EQ(error, huge + " is larger than 1 MiB and is not read");

    std::optional<Job> job;
    ASSERT_TRUE(FinishesWithin([&] { job = LoadJob(fifo, &error); }));
    EXPECT_FALSE(job.has_value());
    EXPECT_EQ(error, "the job " + fifo + " is a FIFO, not a regular file");
    const std::string big = Write("big.json", std::string(64 * 1024 + 1, ' '));
    EXPECT_FALSE(LoadJob(big, &error).has_value());
    EXPECT_EQ(error, "the job " + big + " is larger than 64 KiB and is not read");
}

// The ACL systemd gives its credential on the tmpfs fallback: read for one user, which the
// mode shows as the group's read bit. Written as the kernel takes it (posix_acl_xattr).
bool GiveUserRead(const std::string& path, uid_t uid) {
    struct Entry {
        std::uint16_t tag;
        std::uint16_t perm;
        std::uint32_t id;
    };
    struct Acl {
        std::uint32_t version = 2;
        Entry entries[5];
    } acl{2,
          {{0x01, 4, 0xffffffff},    // the owner: r
           {0x02, 4, uid},           // the service's user: r
           {0x04, 0, 0xffffffff},    // the group: -
           {0x10, 4, 0xffffffff},    // the mask: r
           {0x20, 0, 0xffffffff}}};  // others: -
    return setxattr(path.c_str(), "system.posix_acl_access", &acl, sizeof acl, 0) == 0;
}

TEST_F(NamedFiles, UnderSystemdTheLoginIsItsCredential) {
    const fs::path credentials = m_dir / "credentials";
    fs::create_directories(credentials);
    setenv(kCredentialsDirectoryVariable, credentials.c_str(), 1);
    setenv(kMqttUsernameVariable, "from-the-environment", 1);
    const std::string credential = (credentials / "mqtt-login").string();
    EXPECT_EQ(SystemdCredentialPath(), credential);

    std::string error;
    // No credential of that name: the environment, as without systemd.
    auto login = ReadMqttLogin("", &error);
    ASSERT_TRUE(login) << error;
    EXPECT_EQ(login->username, "from-the-environment");

    std::ofstream(credential) << "meters\nS3cret\n";
    // On ramfs: 0400, the service's user its owner.
    chmod(credential.c_str(), 0400);
    login = ReadMqttLogin("", &error);
    ASSERT_TRUE(login) << error;
    EXPECT_EQ(login->username, "meters");
    EXPECT_EQ(login->password, "S3cret");
    // A file named on the command line wins.
    login = ReadMqttLogin(Write("named", "other\npw\n"), &error);
    ASSERT_TRUE(login) << error;
    EXPECT_EQ(login->username, "other");

    // On the tmpfs fallback: root's file, 0440 through the ACL for the service's user.
    if (GiveUserRead(credential, 4242)) {
        struct stat st {};
        ASSERT_EQ(stat(credential.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0440u);
        login = ReadMqttLogin("", &error);
        ASSERT_TRUE(login) << error;
        EXPECT_EQ(login->username, "meters");
    } else {
        std::printf("note: no ACLs on %s (%s); the 0440 mode is set by chmod\n",
                    credentials.c_str(), std::strerror(errno));
        chmod(credential.c_str(), 0440);
        EXPECT_TRUE(ReadMqttLogin("", &error)) << error;
    }
    // The same mode anywhere else is a file its group may read.
    const std::string elsewhere = Write("elsewhere", "meters\nS3cret\n", 0440);
    EXPECT_FALSE(ReadMqttLogin(elsewhere, &error));
    EXPECT_EQ(error, "the MQTT credentials " + elsewhere +
                         " may be read or changed by others (mode 0440); chmod 600 it");
    // In the credentials folder, too, nobody else may read and nobody may write.
    for (const mode_t mode : {0444, 0460, 0404}) {
        SCOPED_TRACE(mode);
        chmod(credential.c_str(), mode);
        EXPECT_FALSE(ReadMqttLogin("", &error));
        EXPECT_NE(error.find(credential + " may be read or changed by others"), std::string::npos)
            << error;
    }
}

TEST(SampleConfiguration, IsOneWatchTakes) {
    std::string error;
    const auto arguments = WithConfigFile({"watch", "--config", SAMPLE_CONFIG}, &error);
    ASSERT_TRUE(arguments.has_value()) << error;
    const ParseOutcome parsed = ParseCommandLine(*arguments);
    ASSERT_EQ(parsed.kind, ParseOutcome::Kind::Run) << parsed.error;
    EXPECT_EQ(parsed.options.name, "board1");
    EXPECT_TRUE(parsed.options.listen.has_value());
    EXPECT_EQ(parsed.options.mqttUrl, "mqtt://broker.site:1883");
    EXPECT_EQ(parsed.options.output, "/var/lib/metermonitor/board1.csv");
}

}  // namespace
