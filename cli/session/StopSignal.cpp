// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/session/StopSignal.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <ctime>

namespace cli {

namespace {

volatile std::sig_atomic_t g_stop = 0;  // the signal that asked, 0 for none

extern "C" void AskStopOnSignal(int signal) {
    if (g_stop != 0) {
        _exit(128 + signal);
    }
    g_stop = signal;
}

}  // namespace

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = AskStopOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a signal cuts a sleep short
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopAsked() {
    return g_stop != 0;
}

int StopStatus() {
    return 128 + (g_stop != 0 ? static_cast<int>(g_stop) : SIGINT);
}

const char* StopWords() {
    return g_stop == SIGTERM ? "SIGTERM" : "SIGINT";
}

void SleepUntil(std::chrono::steady_clock::time_point until) {
    while (!StopAsked()) {
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            return;
        }
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        timespec pause{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        nanosleep(&pause, nullptr);
    }
}

}  // namespace cli
