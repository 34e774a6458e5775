// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The metersim command run as another program would run it (tests that need a process of
// its own: killed, started again, signalled). The includer defines METERSIM_PATH.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

// A running metersim with its standard output on a pipe.
class Metersim {
public:
    explicit Metersim(const std::vector<std::string>& options) {
        int out[2];
        if (pipe(out) != 0) {
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv{const_cast<char*>(METERSIM_PATH)};
            for (const std::string& option : options) {
                argv.push_back(const_cast<char*>(option.c_str()));
            }
            argv.push_back(nullptr);
            execv(METERSIM_PATH, argv.data());
            _exit(127);
        }
        close(out[1]);
        m_out = fdopen(out[0], "r");
    }
    ~Metersim() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            Wait();
        }
        if (m_out != nullptr) {
            fclose(m_out);
        }
    }

    std::string FirstLine() {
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

    // Exit status after the signal, or -1 when it did not exit by itself.
    int StopWith(int signal) {
        kill(m_pid, signal);
        return Wait();
    }

private:
    int Wait() {
        int status = 0;
        const pid_t pid = m_pid;
        m_pid = -1;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
            return -1;
        }
        return WEXITSTATUS(status);
    }

    pid_t m_pid = -1;
    FILE* m_out = nullptr;
};
