// SPDX-License-Identifier: GPL-3.0-or-later
// The window as the program runs it, for the benches on a real X server: its line on a thread
// of its own, the real port and clock, the built-in simulated meter on a pseudo-terminal at
// 9600 baud. The benches drive it from another thread; OnGui runs a piece on its thread.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "link/Clock.h"
#include "link/PosixSerialPort.h"
#include "monitor/CMeterMonitorDlg.h"
#include "sim/MeterSimulator.h"
#include "ui/ProgramUi.h"

namespace bench {

using Steady = std::chrono::steady_clock;

inline double Ms(Steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The value at quantile p (0..1) by nearest rank.
inline double Percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}

inline bool Run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// Waits until `done` holds, asking every few milliseconds; a bench that would wait for ever
// stops with a message instead.
template <class F>
void WaitFor(const char* what, F done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const Steady::time_point deadline = Steady::now() + limit;
    while (!done()) {
        if (Steady::now() > deadline) {
            std::fprintf(stderr, "gave up waiting for %s\n", what);
            std::_Exit(2);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Notes when each timer-1 tick puts its work on the line.
class TickedWindow : public CMeterMonitorDlg {
public:
    TickedWindow(SerialBackend& port, Clock& clock)
        : CMeterMonitorDlg(port, clock, LineWorker::Mode::Threaded) {}

    void OnTimer(unsigned id) override {
        const bool idle = !TickInHand();
        CMeterMonitorDlg::OnTimer(id);
        if (id == 1 && idle && TickInHand()) {
            std::lock_guard lock(m_mutex);
            m_starts.push_back(Steady::now());
            m_ticks = m_starts.size();
        }
    }
    std::size_t Ticks() const { return m_ticks; }
    std::vector<Steady::time_point> TickStarts() const {
        std::lock_guard lock(m_mutex);
        return m_starts;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Steady::time_point> m_starts;
    std::atomic<std::size_t> m_ticks{0};
};

// Runs `f` on the window's thread and returns its value; call it from another thread.
template <class F>
auto OnGui(QObject* context, F f) {
    using R = decltype(f());
    if constexpr (std::is_void_v<R>) {
        QMetaObject::invokeMethod(context, f, Qt::BlockingQueuedConnection);
    } else {
        R value{};
        QMetaObject::invokeMethod(
            context, [&] { value = f(); }, Qt::BlockingQueuedConnection);
        return value;
    }
}

// Keeps the program's remembered choices of a bench run out of the user's own file; make it
// before the application object.
class PrivateConfig {
public:
    PrivateConfig() { qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit()); }

private:
    QTemporaryDir m_dir;
};

class SimulatedWindow {
public:
    // Opens the window at the screen's corner on the built-in simulator, or on `device` (a
    // metersim of its own) when one is given; false with `error` set.
    bool Start(std::string& error, const std::string& device = {}) {
        if (!Run("command -v xdotool >/dev/null 2>&1")) {
            error = "xdotool is missing: run scripts/setup.sh";
            return false;
        }
        SetDialogBkColor();
        if (device.empty() && !m_sim.Start(&error)) {
            error = "simulator: " + error;
            return false;
        }
        window = std::make_unique<TickedWindow>(m_port, m_clock);
        window->m_strCommPath =
            QString::fromStdString(device.empty() ? m_sim.DevicePath() : device);
        window->m_bySlaveAddr = 1;
        window->OnInitDialog();
        window->move(0, 0);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            error = "the window was not shown";
            return false;
        }
        return true;
    }
    ~SimulatedWindow() {
        if (window) {
            window->DestroyWindow();
            window.reset();
        }
        m_sim.Stop();
    }

    // From the driving thread: polling on or off through the button, as a click would, once
    // the line has settled.
    void SetPolling(bool on) {
        TickedWindow& w = *window;
        OnGui(&w, [&] {
            if ((w.m_bRunning != 0) != on) {
                w.m_btnRun->click();
            }
        });
        if (on) {
            const std::size_t before = w.Ticks();
            WaitFor("polling", [&] { return w.Ticks() >= before + 2; });
            return;
        }
        WaitFor("polling to stop",
                [&] { return !OnGui(&w, [&] { return w.Busy() || w.IsTimerActive(1); }); });
    }

    std::unique_ptr<TickedWindow> window;

private:
    MeterSimulator m_sim{MeterIdentity{1, 9600, 0}};
    PosixSerialPort m_port;
    SteadyClock m_clock;
};

}  // namespace bench
