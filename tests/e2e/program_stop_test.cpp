// SPDX-License-Identifier: GPL-3.0-or-later
// The programs as processes, as a shell or systemd runs them. metermonitor ended by SIGINT or
// SIGTERM closes as its close box would, also with a box open; each program under a file
// size limit (prlimit --fsize) fails the write instead of dying of SIGXFSZ: watch --output
// and the window's log end with their last whole row, a report that cannot be written leaves
// the old one, and none leaves a temporary. meterctl whose reader went away ends quietly.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/CCommSettingsDlg.h"
#include "app/ProgramMain.h"
#include "monitor/CMeterMonitorDlg.h"
#include "monitor/MonitorViews.h"
#include "sim/MeterSimulator.h"
#include "tests/support/CsvFields.h"
#include "tests/support/FileText.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

constexpr const char* kWindowChild = "--window-child";
// time, ok, reason, reason_text, 12 settings, the power scale, 34 values.
constexpr std::size_t kColumns = 4 + 12 + 1 + 34;

// ---- The window, run as metermonitor runs, driven from within ---------------------------

// The child: metermonitor on DEVICE at 19200 baud in English; the port dialog is accepted,
// the log started at LOG and the polling begun; each box is said on stdout ("box: TEXT") and
// left open, anything else ends the child at once.
int RunWindowChild(char* self, const char* log, const char* device) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<std::string> words = {self, "--port", device, "--baud", "19200", "--lang", "en"};
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);
    const QString path = QString::fromLocal8Bit(log);
    return RunMetermonitor(argc, argv.data(), [path] {
        auto* driver = new QTimer(qApp);
        // Held by the timer's connection, so they go with the application.
        auto started = std::make_shared<bool>(false);
        auto said = std::make_shared<std::set<QWidget*>>();
        QObject::connect(driver, &QTimer::timeout, [=] {
            QWidget* top = QApplication::activeModalWidget();
            if (auto* port = qobject_cast<CCommSettingsDlg*>(top)) {
                static_cast<QDialog*>(port)->accept();
            } else if (auto* window = qobject_cast<CMeterMonitorDlg*>(top)) {
                if (!*started && window->Views().StartLog(path)) {
                    window->OnRunStop();
                    *started = true;
                    std::printf("polling\n");
                }
            } else if (auto* box = qobject_cast<QMessageBox*>(top)) {
                if (said->insert(box).second) {
                    std::printf("box: %s\n", box->text().simplified().toUtf8().constData());
                }
            } else if (top != nullptr) {
                std::printf("unexpected: %s\n", top->metaObject()->className());
                std::_Exit(9);
            }
            std::fflush(stdout);
        });
        driver->start(50);
    });
}

// A program started with its stdout on a pipe read line by line; the limit on the size of
// its files set and SIGXFSZ left at its default before exec, as prlimit --fsize does.
class Program {
public:
    Program(const std::string& path, const Args& args, rlim_t fileLimit = 0) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            signal(SIGXFSZ, SIG_DFL);
            signal(SIGPIPE, SIG_DFL);
            if (fileLimit > 0) {
                const rlimit limit{fileLimit, fileLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            dup2(out[1], STDOUT_FILENO);
            std::vector<char*> argv{const_cast<char*>(path.c_str())};
            for (const std::string& arg : args) {
                argv.push_back(const_cast<char*>(arg.c_str()));
            }
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        m_out = out[0];
    }
    ~Program() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            Wait();
        }
        if (m_out >= 0) {
            close(m_out);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Waits for a line of stdout that begins with `start`: the line, or "" when the program
    // ended or `seconds` passed. Every line read is kept in Said().
    std::string WaitForLine(const std::string& start, int seconds = 60) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            for (std::size_t end; (end = m_buffer.find('\n')) != std::string::npos;) {
                const std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                m_said += line + "\n";
                if (line.rfind(start, 0) == 0) {
                    return line;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd fd{m_out, POLLIN, 0};
            if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
                return {};
            }
            char chunk[1024];
            const ssize_t n = read(m_out, chunk, sizeof chunk);
            if (n <= 0) {
                return {};
            }
            m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }
    const std::string& Said() const { return m_said; }

    void Signal(int signal) const { kill(m_pid, signal); }
    pid_t Pid() const { return m_pid; }
    // The exit status; -1 when a signal ended it (then *signal says which).
    int Wait(int* signal = nullptr) {
        int status = 0;
        const pid_t pid = m_pid;
        m_pid = -1;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid) {
            return -1;
        }
        if (signal != nullptr) {
            *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
    std::string m_said;
};

// Waits until `done` holds, for at most `seconds`.
bool WaitFor(const std::function<bool()>& done, int seconds = 60) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool WaitForRows(const std::string& csv, std::size_t rows) {
    return WaitFor([&] {
        const std::string text = FileText(csv);
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) > rows;
    });
}

// Whether the process has a handler of its own for the signal (SigCgt in /proc).
bool Catches(const Program& program, int signal) {
    std::ifstream status("/proc/" + std::to_string(program.Pid()) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0) {
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
        }
    }
    return false;
}

class Programs : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::path(testing::TempDir()) /
                ("program-stop-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "files");
        // The programs' remembered choices and journal go to folders of the test's own.
        setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
        std::string error;
        ASSERT_TRUE(m_sim.Start(&error)) << error;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The files the programs left in files/, by name.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir / "files")) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    std::string File(const char* name) const { return (m_dir / "files" / name).string(); }

    Program Window(const std::string& log, rlim_t fileLimit = 0) {
        return Program(SelfPath(), {kWindowChild, log, m_sim.DevicePath()}, fileLimit);
    }
    static std::string SelfPath() { return fs::read_symlink("/proc/self/exe").string(); }

    fs::path m_dir;
    MeterSimulator m_sim{MeterIdentity{1, 19200, 0}};
};

// A CSV file of the log's or watch's columns that ends with a whole row: its rows.
std::size_t ExpectWholeRows(const std::string& text) {
    EXPECT_TRUE(text.empty() || text.back() == '\n') << text;
    std::size_t rows = 0;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(CsvFields(line).size(), kColumns) << line;
        rows += start == 0 ? 0 : 1;
    }
    return rows;
}

// ---- metermonitor ended by a signal ------------------------------------------------------

TEST_F(Programs, TheWindowEndedByASignalClosesAsItsCloseBoxWould) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string log = File("log.csv");
        fs::remove(log);
        Program window = Window(log);
        ASSERT_NE(window.WaitForLine("polling"), "") << window.Said();
        ASSERT_TRUE(WaitForRows(log, 3)) << FileText(log);
        window.Signal(signal);
        int killedBy = 0;
        EXPECT_EQ(window.Wait(&killedBy), 0) << "killed by " << killedBy;
        EXPECT_EQ(window.WaitForLine("box:", 1), "") << window.Said();
        EXPECT_GE(ExpectWholeRows(FileText(log)), 3u);
        // The run ended through its window: where it stood is remembered.
        EXPECT_NE(FileText((m_dir / "config" / "metermonitor" / "metermonitor.ini").string())
                      .find("geometry="),
                  std::string::npos);
    }
}

TEST_F(Programs, TheRealProgramAtItsPortDialogEndsOnSigterm) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Program program(METERMONITOR_PATH, {"--demo"});
    // The dialog is up once the program catches the signal.
    EXPECT_TRUE(WaitFor([&] { return Catches(program, SIGTERM); })) << program.Said();
    program.Signal(SIGTERM);
    int killedBy = 0;
    EXPECT_EQ(program.Wait(&killedBy), 0) << "killed by " << killedBy;
}

// ---- Under a file size limit --------------------------------------------------------------

TEST_F(Programs, UnderAFileSizeLimitEachFileEndsWhole) {
    // watch --output: the record that does not fit is taken back; watch stops with status 1.
    {
        SCOPED_TRACE("watch --output");
        const std::string csv = File("watch.csv");
        Program watch(METERCTL_PATH,
                      {"watch", "--port", m_sim.DevicePath(), "--baud", "19200", "--interval", "0",
                       "--count", "50", "--output", csv},
                      2000);
        int killedBy = 0;
        EXPECT_EQ(watch.Wait(&killedBy), 1) << "killed by " << killedBy;
        const std::string text = FileText(csv);
        EXPECT_LE(text.size(), 2000u);
        EXPECT_GE(ExpectWholeRows(text), 1u);
    }
    // report over last week's: the new one does not fit, the old one stays as it was.
    {
        SCOPED_TRACE("report");
        const std::string report = File("report.html");
        const std::string old = "<html>last week's report</html>\n";
        std::ofstream(report) << old;
        Program run(METERCTL_PATH,
                    {"report", "--port", m_sim.DevicePath(), "--baud", "19200", "--samples", "1",
                     "--out", report},
                    4096);
        int killedBy = 0;
        EXPECT_EQ(run.Wait(&killedBy), 1) << "killed by " << killedBy;
        EXPECT_EQ(FileText(report), old);
    }
    // The window's log: the row that does not fit is taken back, the log stops with its box,
    // the polling goes on; SIGTERM then closes the box and the window.
    {
        SCOPED_TRACE("the window's log");
        const std::string log = File("log.csv");
        Program window = Window(log, 2000);
        const std::string box = window.WaitForLine("box:");
        EXPECT_NE(box.find("Writing the log file " + log + " failed: the file is too large."),
                  std::string::npos)
            << window.Said();
        window.Signal(SIGTERM);
        int killedBy = 0;
        EXPECT_EQ(window.Wait(&killedBy), 0) << "killed by " << killedBy;
        const std::string text = FileText(log);
        EXPECT_LE(text.size(), 2000u);
        EXPECT_GE(ExpectWholeRows(text), 1u);
    }
    EXPECT_EQ(Files(), (std::set<std::string>{"watch.csv", "report.html", "log.csv"}))
        << "no temporary left";
}

// ---- meterctl whose reader went away ------------------------------------------------------

// meterctl with its stdout a pipe nobody reads any more (`meterctl ... | head` once head has
// gone) and SIGPIPE at its default: the exit status, -1 when a signal ended it; its stderr.
int WithoutReader(const Args& args, std::string* err, const std::string& errFile) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        return -2;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        dup2(out[1], STDOUT_FILENO);
        const int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(METERCTL_PATH)};
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(METERCTL_PATH, argv.data());
        _exit(127);
    }
    close(out[0]);
    close(out[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    *err = FileText(errFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Programs, MeterctlWithoutItsReaderEndsQuietly) {
    const std::string port = m_sim.DevicePath();
    const struct {
        Args args;
        const char* err;  // all it says
    } rows[] = {
        {{"--help"}, ""},
        {{"read", "--port", port, "--baud", "19200"}, ""},
        {{"watch", "--port", port, "--baud", "19200", "--interval", "0"}, ""},
        // A record was polled before its write failed: the summary, as after Ctrl-C.
        {{"watch", "--port", port, "--baud", "19200", "--interval", "0", "--format", "jsonl"},
         "meterctl: 1 poll, 0 failed (0.0%)\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args[0] + " " + row.args.back());
        std::string err;
        EXPECT_EQ(WithoutReader(row.args, &err, File("err")), 0);
        EXPECT_EQ(err, row.err);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], kWindowChild) == 0) {
        return RunWindowChild(argv[0], argv[2], argv[3]);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
