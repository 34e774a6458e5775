// SPDX-License-Identifier: GPL-3.0-or-later
// watch as a service: --listen, and --config's file of KEY=VALUE lines, each line checked as
// the command line checks its option and named in the message.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/options/CliOptions.h"
#include "cli/options/ConfigFile.h"

using namespace cli;

namespace {

using Args = std::vector<std::string>;

TEST(ListenOption, FormsAndRefusals) {
    struct Row {
        std::string given;
        std::string host;  // empty: refused
        int port;
    };
    const Row rows[] = {
        {"9464", "127.0.0.1", 9464},
        {"127.0.0.1:9464", "127.0.0.1", 9464},
        {"0.0.0.0:1", "0.0.0.0", 1},
        {"metrics.local:65535", "metrics.local", 65535},
        {"[::1]:9464", "::1", 9464},
        {"[::]:9464", "::", 9464},
        {"", "", 0},
        {":9464", "", 0},
        {"9464:", "", 0},
        {"0", "", 0},
        {"65536", "", 0},
        {"host:port", "", 0},
        {"::1:9464", "", 0},
        {"[::1]9464", "", 0},
        {"[]:9464", "", 0},
    };
    for (const Row& row : rows) {
        const ParseOutcome parsed =
            ParseCommandLine({"watch", "--interval", "1000", "--listen", row.given});
        if (row.host.empty()) {
            EXPECT_EQ(parsed.kind, ParseOutcome::Kind::Error) << row.given;
            EXPECT_NE(parsed.error.find("--listen takes PORT"), std::string::npos) << parsed.error;
            continue;
        }
        ASSERT_EQ(parsed.kind, ParseOutcome::Kind::Run) << row.given << ": " << parsed.error;
        ASSERT_TRUE(parsed.options.listen.has_value());
        EXPECT_EQ(parsed.options.listen->host, row.host) << row.given;
        EXPECT_EQ(parsed.options.listen->port, row.port) << row.given;
    }
    const ParseOutcome read = ParseCommandLine({"read", "--listen", "9464"});
    EXPECT_EQ(read.error, "--listen is not an option of read");
    EXPECT_FALSE(ParseCommandLine({"watch", "--interval", "0"}).options.listen.has_value());
}

TEST(ConfigFile, LinesBecomeTheOptionsTheyName) {
    struct Row {
        std::string text;
        Args arguments;
    };
    const Row rows[] = {
        {"", {}},
        {"# only a comment\n\n   \n", {}},
        {"port=/dev/ttyUSB0\nbaud=9600\n", {"--port=/dev/ttyUSB0", "--baud=9600"}},
        {"  interval = 1000  \r\nlisten=0.0.0.0:9464",
         {"--interval=1000", "--listen=0.0.0.0:9464"}},
        {"output=\"/var/lib/metermonitor/board 1.csv\"\nname='b1'",
         {"--output=/var/lib/metermonitor/board 1.csv", "--name=b1"}},
        {"port=rtu+tcp://gw:502?pause=20", {"--port=rtu+tcp://gw:502?pause=20"}},
        {"\t# indented comment\nformat=jsonl", {"--format=jsonl"}},
    };
    for (const Row& row : rows) {
        std::string error;
        const auto arguments = ConfigArguments(row.text, "b.conf", Command::Watch, &error);
        ASSERT_TRUE(arguments.has_value()) << row.text << ": " << error;
        EXPECT_EQ(*arguments, row.arguments) << row.text;
    }
}

TEST(ConfigFile, ABadLineNamesTheFileAndTheLine) {
    const std::pair<std::string, std::string> rows[] = {
        {"port=/dev/ttyUSB0\nbaud=9601\n",
         "b.conf:2: --baud takes 1200, 2400, 4800, 9600 or 19200, not '9601'"},
        {"colour=blue", "b.conf:1: unknown key 'colour'"},
        {"\n\n--port=/dev/ttyUSB0", "b.conf:3: a line is KEY=VALUE, the key an option without"},
        {"=1000", "b.conf:1: a line is KEY=VALUE"},
        {"interval", "b.conf:1: interval needs a value (interval=...)"},
        {"interval=1000\ninterval=500", "b.conf:2: interval is given twice (first on line 1)"},
        {"samples=3", "b.conf:1: samples is not an option of watch"},
        {"help", "b.conf:1: unknown key 'help'"},
        {"config=other.conf", "b.conf:1: a configuration file cannot name another one"},
        {"listen=:9464", "b.conf:1: --listen takes PORT"},
        {"output=", "b.conf:1: --output takes a file name"},
    };
    for (const auto& [text, message] : rows) {
        std::string error;
        EXPECT_FALSE(ConfigArguments(text, "b.conf", Command::Watch, &error).has_value()) << text;
        EXPECT_EQ(error.rfind(message, 0), 0u) << text << "\n  said: " << error;
    }
}

TEST(ConfigFile, AFlagStandsAloneOrTakesTrueOrFalse) {
    // yes is clear-energy's flag: the rows check the file against that command's options.
    const std::pair<std::string, Args> rows[] = {
        {"yes", {"--yes"}}, {"yes=true", {"--yes"}}, {"yes = 1", {"--yes"}},
        {"yes=no", {}},     {"yes=false", {}},
    };
    for (const auto& [text, arguments] : rows) {
        std::string error;
        const auto got = ConfigArguments(text, "c.conf", Command::ClearEnergy, &error);
        ASSERT_TRUE(got.has_value()) << text << ": " << error;
        EXPECT_EQ(*got, arguments) << text;
    }
    std::string error;
    EXPECT_FALSE(ConfigArguments("yes=maybe", "c.conf", Command::ClearEnergy, &error));
    EXPECT_EQ(error, "c.conf:1: yes is a flag: give it alone, or =true or =false");
}

class ConfigOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("meterctl-config-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (m_dir / name).string();
        std::ofstream(path) << text;
        return path;
    }

    std::filesystem::path m_dir;
};

TEST_F(ConfigOnDisk, TheCommandLineWinsOverTheFile) {
    const std::string file =
        Write("board1.conf", "port=/dev/ttyUSB0\ninterval=1000\nlisten=9464\nname=board1\n");
    std::string error;
    const auto arguments =
        WithConfigFile({"watch", "--config", file, "--interval", "250", "--name=b2"}, &error);
    ASSERT_TRUE(arguments.has_value()) << error;
    const ParseOutcome parsed = ParseCommandLine(*arguments);
    ASSERT_EQ(parsed.kind, ParseOutcome::Kind::Run) << parsed.error;
    EXPECT_EQ(parsed.options.port, "/dev/ttyUSB0");
    EXPECT_EQ(parsed.options.intervalMs, 250u);
    EXPECT_EQ(parsed.options.name, "b2");
    ASSERT_TRUE(parsed.options.listen.has_value());
    EXPECT_EQ(parsed.options.listen->port, 9464);
    EXPECT_EQ(parsed.options.config, file);

    // The file alone is a whole watch: its interval is the one watch needs.
    const auto alone = WithConfigFile({"watch", "--config=" + file}, &error);
    ASSERT_TRUE(alone.has_value()) << error;
    EXPECT_EQ(ParseCommandLine(*alone).options.intervalMs, 1000u);
}

TEST_F(ConfigOnDisk, AFileThatCannotBeReadOrIsBadIsNamed) {
    std::string error;
    const std::string missing = (m_dir / "missing.conf").string();
    EXPECT_FALSE(WithConfigFile({"watch", "--config", missing}, &error).has_value());
    EXPECT_EQ(error, "cannot read " + missing + ": No such file or directory");

    const std::string bad = Write("bad.conf", "port=/dev/ttyUSB0\n\nparity=space\n");
    EXPECT_FALSE(WithConfigFile({"watch", "--config", bad}, &error).has_value());
    EXPECT_EQ(error, bad + ":3: --parity takes none, odd or even, not 'space'");

    // No --config: the arguments as they are.
    const Args plain{"read", "--port", "/dev/ttyUSB1"};
    EXPECT_EQ(WithConfigFile(plain, &error), plain);
    // --config belongs to watch alone.
    const std::string good = Write("good.conf", "port=/dev/ttyUSB0\n");
    const auto read = WithConfigFile({"read", "--config", good}, &error);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(ParseCommandLine(*read).error, "--config is not an option of read");
}

}  // namespace
