// SPDX-License-Identifier: GPL-3.0-or-later
// How long a click on 停止 waits while the window polls the simulated meter back to back:
// real X server, real clock, real input (xdotool), clicked at random moments of the cycle.
// Prints the worst and the 95th-percentile latency, from the start of the click to the caption
// change, as ratios to one tick measured in the same run; exits with 1 above the limit.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/click_latency_bench [clicks]

#include <QApplication>
#include <QMetaObject>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/MainWindowWiring.h"
#include "link/Clock.h"
#include "link/PosixSerialPort.h"
#include "monitor/CMeterMonitorDlg.h"
#include "res/Texts.h"
#include "res/resource.h"
#include "sim/MeterSimulator.h"
#include "ui/ProgramUi.h"

namespace {

using Steady = std::chrono::steady_clock;

constexpr double kLimit = 1.05;

double Ms(Steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Records how long each timer-1 tick takes.
class TimedWindow : public CMeterMonitorDlg {
public:
    using CMeterMonitorDlg::CMeterMonitorDlg;
    void OnTimer(unsigned id) override {
        const Steady::time_point start = Steady::now();
        CMeterMonitorDlg::OnTimer(id);
        if (id == 1) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ticks.push_back(Steady::now() - start);
        }
    }
    std::size_t TickCount() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ticks.size();
    }
    double MeanTickMs() {
        std::lock_guard<std::mutex> lock(m_mutex);
        double sum = 0;
        for (const Steady::duration d : m_ticks) {
            sum += Ms(d);
        }
        return m_ticks.empty() ? 0 : sum / static_cast<double>(m_ticks.size());
    }

private:
    std::mutex m_mutex;
    std::vector<Steady::duration> m_ticks;
};

bool Run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    const int clicks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    if (!Run("command -v xdotool >/dev/null 2>&1")) {
        std::fputs("xdotool is missing: run scripts/setup.sh\n", stderr);
        return 2;
    }
    SetDialogBkColor();
    MeterSimulator sim(MeterIdentity{1, 9600, 0});
    std::string error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 2;
    }
    PosixSerialPort port;
    SteadyClock clock;
    TimedWindow window(port, clock);
    WireMainWindow(window);
    window.m_strCommPath = QString::fromStdString(sim.DevicePath());
    window.m_bySlaveAddr = 1;
    window.OnInitDialog();
    window.move(0, 0);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fputs("the window was not shown\n", stderr);
        return 2;
    }
    // The pointer rests on the button; each click is then a press and a release only.
    QWidget* button = window.GetDlgItem(IDC_RUN);
    const QPoint at = button->mapToGlobal(button->rect().center());
    if (!Run("xdotool mousemove --sync " + std::to_string(at.x()) + " " + std::to_string(at.y()))) {
        std::fputs("xdotool failed\n", stderr);
        return 2;
    }

    // Set on the GUI thread once the caption reads 运行 again.
    std::atomic<bool> stopped{false};
    std::atomic<Steady::rep> stoppedAt{0};
    const QString runCaption = QString::fromUtf8(texts::kRun);
    QObject::connect(qobject_cast<QPushButton*>(button), &QPushButton::clicked, &window, [&] {
        if (window.m_btnRun->text() == runCaption) {
            stoppedAt = Steady::now().time_since_epoch().count();
            stopped = true;
        }
    });

    std::vector<double> latencies;
    std::thread driver([&] {
        std::mt19937 random(20240611);
        // Anywhere in a cycle of two 300 ms waits and the work around them.
        std::uniform_int_distribution<int> moment(0, 650);
        for (int i = 0; i < clicks; ++i) {
            stopped = false;
            const std::size_t before = window.TickCount();
            QMetaObject::invokeMethod(
                &window, [&] { window.OnRunStop(); }, Qt::QueuedConnection);
            while (window.TickCount() < before + 2) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
            const Steady::time_point click = Steady::now();
            if (!Run("xdotool click 1")) {
                break;
            }
            while (!stopped) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            latencies.push_back(Ms(Steady::time_point(Steady::duration(stoppedAt.load())) - click));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    driver.join();
    window.DestroyWindow();
    sim.Stop();

    const double tick = window.MeanTickMs();
    if (latencies.empty() || tick <= 0) {
        std::fputs("no clicks measured\n", stderr);
        return 2;
    }
    const double worst = *std::max_element(latencies.begin(), latencies.end());
    const double p95 = Percentile(latencies, 0.95);
    std::printf("clicks %zu, ticks %zu, one tick %.1f ms\n", latencies.size(), window.TickCount(),
                tick);
    std::printf("click to caption: worst %.1f ms, p95 %.1f ms, median %.1f ms\n", worst, p95,
                Percentile(latencies, 0.5));
    std::printf("ratio to one tick: worst %.3f, p95 %.3f (limit %.2f)\n", worst / tick, p95 / tick,
                kLimit);
    return worst / tick <= kLimit ? 0 : 1;
}
