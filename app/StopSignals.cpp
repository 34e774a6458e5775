// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StopSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>

namespace {

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_signals = 0;

extern "C" void QuitOnStopSignal(int signal) {
    if (g_signals != 0) {
        _exit(128 + signal);
    }
    g_signals = 1;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
}

void Handle(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

StopSignals::StopSignals() {
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;  // the signals keep their default actions
    }
    g_signals = 0;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::Arrived);
    // A window that is busy when told may open a box before it closes: look again.
    m_closing.setInterval(50);
    connect(&m_closing, &QTimer::timeout, this, &StopSignals::CloseTop);
    Handle(QuitOnStopSignal);
}

StopSignals::~StopSignals() {
    if (g_pipe[0] < 0) {
        return;
    }
    Handle(SIG_DFL);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void StopSignals::Arrived() {
    char bytes[16];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    m_asked = true;
    CloseTop();
    m_closing.start();
}

void StopSignals::CloseTop() {
    QWidget* top = QApplication::activeModalWidget();
    if (top == nullptr || m_told.contains(top)) {
        return;
    }
    m_told.append(top);
    if (auto* dialog = qobject_cast<QDialog*>(top)) {
        dialog->reject();
    } else {
        top->close();
    }
}
