// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs the meterctl executable as a shell would, against the simulated meter.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FileText.h"

// meterctl's journal goes to a folder of the test's own, never the user's: XDG_DATA_HOME is
// set before any test starts a process.
inline const std::string& JournalHome() {
    // Never destroyed: the exit handler that removes the folder runs after static destructors.
    static const std::string* const home = [] {
        const char* tmp = std::getenv("TMPDIR");
        auto* path = new std::string(std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") +
                                     "/meterctl-test-data-" + std::to_string(getpid()));
        setenv("XDG_DATA_HOME", path->c_str(), 1);
        std::atexit([] { std::filesystem::remove_all(JournalHome()); });
        return path;
    }();
    return *home;
}
inline const std::string kJournalHome = JournalHome();

// The journal meterctl writes under JournalHome().
inline std::string JournalFile() {
    return JournalHome() + "/metermonitor/journal.jsonl";
}

struct CliRun {
    int status = -1;  // exit status, -1 when killed by a signal
    std::string out;
    std::string err;
};

// meterctl with the arguments, its standard streams on pipes (stdin /dev/null).
class CliProcess {
public:
    explicit CliProcess(const std::vector<std::string>& args) {
        int out[2];
        int err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            Exec(args);
        }
        close(out[1]);
        close(err[1]);
        m_out = out[0];
        m_err = err[0];
    }
    ~CliProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            Finish();
        }
    }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    void Signal(int signal) const { kill(m_pid, signal); }
    pid_t Pid() const { return m_pid; }

    // Reads both streams to their end and waits for the exit.
    CliRun Finish() {
        CliRun run;
        pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
        std::string* sinks[2] = {&run.out, &run.err};
        int open = 2;
        while (open > 0) {
            if (poll(fds, 2, 120000) <= 0) {
                break;
            }
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || fds[i].revents == 0) {
                    continue;
                }
                char buffer[4096];
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    sinks[i]->append(buffer, static_cast<std::size_t>(n));
                } else {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        int status = 0;
        if (m_pid > 0 && waitpid(m_pid, &status, 0) == m_pid && WIFEXITED(status)) {
            run.status = WEXITSTATUS(status);
        }
        m_pid = -1;
        return run;
    }

    static void Exec(const std::vector<std::string>& args) {
        std::vector<char*> argv{const_cast<char*>(METERCTL_PATH)};
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(METERCTL_PATH, argv.data());
        _exit(127);
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
};

// Waits until `done` holds, for at most `seconds`.
inline bool WaitFor(const std::function<bool()>& done, int seconds = 20) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The lines of a program's output, without their line breaks.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

inline CliRun Meterctl(const std::vector<std::string>& args) {
    return CliProcess(args).Finish();
}

// meterctl on a terminal of its own: `answer` is typed once it asks; what it printed and its
// exit status come back (both streams share the terminal, in `out`).
inline CliRun MeterctlOnTerminal(const std::vector<std::string>& args, const std::string& answer) {
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        CliProcess::Exec(args);
    }
    CliRun run;
    bool answered = false;
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, 60000) <= 0) {
            break;
        }
        char buffer[1024];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) {
            break;  // EIO once the child has gone
        }
        run.out.append(buffer, static_cast<std::size_t>(n));
        if (!answered && run.out.find("[y/N]") != std::string::npos) {
            const std::string line = answer + "\n";
            [[maybe_unused]] const ssize_t w = write(master, line.data(), line.size());
            answered = true;
        }
    }
    close(master);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    return run;
}
