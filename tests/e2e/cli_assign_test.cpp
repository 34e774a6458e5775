// SPDX-License-Identifier: GPL-3.0-or-later
// meterctl assign against the metersim command, whose meters join the line one after another:
// four meters given 11..14 with a job, each proved and journaled, and the panel report of
// them; two meters at address 1 and nothing written until one is left; a meter given its
// address earlier in the run, told and not written again; a refused write ends the run.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <climits>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/CliRun.h"
#include "tests/support/FileText.h"
#include "tests/support/ReportText.h"

namespace {

using Args = std::vector<std::string>;

std::string TempPath(const std::string& name) {
    return testing::TempDir() + "meterctl-assign-" + std::to_string(getpid()) + "-" + name;
}

// metersim with its standard input and output on pipes: commands go in, answers come out.
class JoiningLine {
public:
    explicit JoiningLine(const Args& options) {
        int in[2];
        int out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            std::vector<char*> argv{const_cast<char*>(METERSIM_PATH)};
            for (const std::string& option : options) {
                argv.push_back(const_cast<char*>(option.c_str()));
            }
            argv.push_back(nullptr);
            execv(METERSIM_PATH, argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = fdopen(out[0], "r");
        m_device = Line();
    }
    ~JoiningLine() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        close(m_in);
        if (m_out != nullptr) {
            fclose(m_out);
        }
    }
    JoiningLine(const JoiningLine&) = delete;
    JoiningLine& operator=(const JoiningLine&) = delete;

    const std::string& Device() const { return m_device; }
    void Say(const std::string& command) {
        const std::string line = command + "\n";
        ASSERT_EQ(write(m_in, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
    // The next line metersim writes.
    std::string Line() {
        char line[PATH_MAX] = {};
        if (m_out == nullptr || std::fgets(line, sizeof line, m_out) == nullptr) {
            return {};
        }
        std::string text = line;
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        return text;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    FILE* m_out = nullptr;
    std::string m_device;
};

// meterctl with its output in files, so a test can watch what it says while it runs.
class Watched {
public:
    explicit Watched(const Args& args)
        : m_outPath(TempPath("out-" + std::to_string(++s_runs))),
          m_errPath(TempPath("err-" + std::to_string(s_runs))) {
        m_pid = fork();
        if (m_pid == 0) {
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, STDIN_FILENO);
            dup2(open(m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
            dup2(open(m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
            CliProcess::Exec(args);
        }
    }
    ~Watched() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;

    std::string Err() const { return FileText(m_errPath); }
    bool Says(const std::string& text) const {
        return Err().find(text) != std::string::npos || Out().find(text) != std::string::npos;
    }
    std::string Out() const { return FileText(m_outPath); }
    // Ctrl-C, then the exit status.
    int Interrupt() {
        kill(m_pid, SIGINT);
        return Wait();
    }
    int Wait() {
        int status = 0;
        const pid_t pid = m_pid;
        m_pid = -1;
        return waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    static inline int s_runs = 0;
    std::string m_outPath;
    std::string m_errPath;
    pid_t m_pid = -1;
};

std::vector<QJsonObject> JournalOf(const char* type) {
    std::vector<QJsonObject> lines;
    std::ifstream in(JournalFile());
    for (std::string line; std::getline(in, line);) {
        const QJsonObject object =
            QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        if (object["type"].toString() == type) {
            lines.push_back(object);
        }
    }
    return lines;
}

class CliAssign : public ::testing::Test {
protected:
    void SetUp() override { std::remove(JournalFile().c_str()); }
};

// The meter at address 1 leaves it when it takes 11; half a second later the next joins
// there, as an engineer connects it.
TEST_F(CliAssign, FourMetersOneAfterAnotherEachProvedJournaledAndReported) {
    JoiningLine line({"--join-every", "0.5", "--join-count", "3"});
    const std::string job = TempPath("job.json");
    std::ofstream(job) << R"({"pt": 100, "ct": 50})";
    const std::string report = TempPath("panel.html");
    const CliRun run = Meterctl({"assign", "--first-address", "11", "--count", "4", "--job", job,
                                 "--report", report, "--lang", "en", "--port", line.Device()});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const std::string address = std::to_string(11 + i);
        EXPECT_NE(run.out.find("meter " + std::to_string(i + 1) + ": address 1 -> " + address +
                               ", PT 1 -> 100, CT 1 -> 50; proved at address " + address +
                               ", 9600,N,8,2"),
                  std::string::npos)
            << run.out;
    }
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\a'), 0) << "no bell off a terminal";
    EXPECT_NE(run.out.find("connect the next meter (it gets address 14)"), std::string::npos);
    EXPECT_EQ(run.out.find("connect the next meter (it gets address 15)"), std::string::npos);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(line.Line(), "joined 1");
    }

    // Address, PT and CT of each meter, each with its intent, the settings before and after.
    const std::vector<QJsonObject> writes = JournalOf("write");
    const std::vector<QJsonObject> intents = JournalOf("intent");
    ASSERT_EQ(writes.size(), 12u);
    ASSERT_EQ(intents.size(), 12u);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonObject& w = writes[i];
        const int meter = static_cast<int>(i / 3);
        const char* kinds[] = {"address", "pt", "ct"};
        EXPECT_EQ(w["kind"].toString().toStdString(), kinds[i % 3]);
        EXPECT_EQ(w["intent"], intents[i]["id"]);
        EXPECT_TRUE(w["confirmed"].toBool());
        EXPECT_EQ(w["address"].toInt(), i % 3 == 0 ? 1 : 11 + meter) << "sent where it talked";
        EXPECT_EQ(w["after"].toObject()["address"].toInt(), 11 + meter) << "proved there";
        if (i % 3 == 0) {
            EXPECT_EQ(w["value"].toInt(), 11 + meter);
            EXPECT_EQ(w["before"].toObject()["address"].toInt(), 1);
            EXPECT_EQ(w["before"].toObject()["pt"].toInt(), 1) << "this meter's, not the last";
        }
    }

    const std::string text = std::regex_replace(HtmlText(report), std::regex("\\s+"), " ");
    for (int address = 11; address <= 14; ++address) {
        std::string row = " ";
        row += std::to_string(address);
        row += " 9600,N,8,2 100 50 ";
        EXPECT_NE(text.find(row), std::string::npos) << text.substr(0, 2000);
    }
    EXPECT_NE(text.find("4 meters, 4 with a reading."), std::string::npos);
}

TEST_F(CliAssign, TwoMetersAtAddressOneAreNeverWrittenUntilOneIsLeft) {
    JoiningLine line({});
    line.Say("join 1");
    ASSERT_EQ(line.Line(), "joined 1");
    Watched assign({"assign", "--first-address", "11", "--count", "1", "--port", line.Device()});
    const std::string twoMeters = "two meters at address 1? connect one at a time";
    ASSERT_TRUE(WaitFor([&] { return assign.Says(twoMeters); }, 60)) << assign.Err();
    // Told once while the place stays as it is.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const std::string err = assign.Err();
    EXPECT_EQ(err.find(twoMeters), err.rfind(twoMeters)) << err;
    EXPECT_NE(err.find("nothing was written"), std::string::npos) << err;
    EXPECT_TRUE(JournalOf("write").empty());
    EXPECT_TRUE(JournalOf("intent").empty());

    // Both taken off, one connected again: that one gets its address.
    line.Say("leave 1");
    EXPECT_EQ(line.Line(), "left 1");
    line.Say("join 1");
    EXPECT_EQ(line.Line(), "joined 1");
    EXPECT_EQ(assign.Wait(), 0) << assign.Err();
    EXPECT_NE(assign.Out().find("meter 1: address 1 -> 11; proved at address 11"),
              std::string::npos)
        << assign.Out();
    EXPECT_EQ(JournalOf("write").size(), 1u);
}

// With the first address the waiting place's own, the meter given it stays there: it is told
// of, never written twice, and the run goes on waiting.
TEST_F(CliAssign, AMeterGivenItsAddressEarlierIsToldNotWrittenAgain) {
    JoiningLine line({});
    Watched assign({"assign", "--first-address", "1", "--port", line.Device()});
    ASSERT_TRUE(WaitFor([&] { return assign.Says("got address 1 earlier in this run"); }, 60))
        << assign.Out() << assign.Err();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(assign.Interrupt(), 0) << assign.Err();
    EXPECT_EQ(JournalOf("write").size(), 1u);
    const std::string err = assign.Err();
    EXPECT_EQ(err.find("earlier in this run"), err.rfind("earlier in this run")) << err;
    EXPECT_NE(assign.Out().find("1 meter given an address:"), std::string::npos) << assign.Out();
    EXPECT_NE(assign.Out().find("the panel report: meterctl report --port " + line.Device() +
                                " --address 1 --baud 9600 --parity none --out panel.pdf"),
              std::string::npos)
        << assign.Out();
}

TEST_F(CliAssign, ARefusedWriteStopsTheRunNamingTheMeter) {
    const struct {
        const char* name;
        std::string reg;
        const char* said;
        std::size_t writes;
    } rows[] = {
        {"the address", "0",
         "the address of meter 1 of this run (address 1, 9600,N,8,2, to be 11) did not take: "
         "the meter refused the address: exception 4",
         1},
        {"the job's CT", "0x12",
         "the CT of meter 1 of this run (address 1, 9600,N,8,2, to be 11) did not take: the "
         "meter refused the CT: exception 4",
         3},
    };
    const std::string job = TempPath("refused-job.json");
    std::ofstream(job) << R"({"pt": 100, "ct": 50})";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        JoiningLine line({"--fault", "refuse:" + row.reg});
        const CliRun run =
            Meterctl({"assign", "--first-address", "11", "--job", job, "--port", line.Device()});
        EXPECT_EQ(run.status, 5) << run.err;
        EXPECT_NE(run.err.find(row.said), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("the run stops"), std::string::npos) << run.err;
        const std::vector<QJsonObject> writes = JournalOf("write");
        ASSERT_EQ(writes.size(), row.writes);
        EXPECT_FALSE(writes.back()["confirmed"].toBool());
    }
}

TEST_F(CliAssign, AJobWithAnAddressOrNoFirstAddressStopsBeforeThePort) {
    const std::string job = TempPath("address-job.json");
    std::ofstream(job) << R"({"pt": 100, "address": 7})";
    const struct {
        Args args;
        const char* said;
    } rows[] = {
        {{"assign", "--first-address", "11", "--job", job},
         "assign gives each meter its own address; leave \"address\" out of the job"},
        {{"assign"}, "assign needs --first-address N"},
        {{"assign", "--first-address", "11", "--address", "3"}, "not at --address"},
        {{"assign", "--first-address", "11", "--at", "1,9600"}, "--at takes ADDR,BAUD,PARITY"},
    };
    for (const auto& row : rows) {
        const CliRun run = Meterctl(row.args);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(row.said), std::string::npos) << run.err;
    }
}

}  // namespace
