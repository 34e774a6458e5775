// SPDX-License-Identifier: GPL-3.0-or-later
// What each view costs while the window polls metersim, on a real X server with the real
// clock: metersim runs as a program of its own on a pseudo-terminal at 9600 baud, so only the
// window's process is measured. For each case (nothing open, the traffic view, the trend with
// 10 and with 30 quantities, the traffic view and the trend with 10) the window polls back to
// back for the given minutes; over the last minute of each (the last half of a shorter run)
// the bench prints the process's CPU share of a core (utime + stime), the part of it the
// window's own thread used (the rest is the line's thread and Qt's), the median tick period
// and its difference from the case with nothing open. The trend starts each case holding its
// whole span (points of the ten minutes before), so its last minute is what it costs for good;
// the traffic view likewise starts holding the lines of the minutes before (10 unless
// --traffic-minutes says otherwise; 0 starts it empty, 50 full to its bound).
//
// Goals: nothing open and the traffic view at most 1 % of a core, the trend with 10 at most
// 1 %, with 30 and the traffic view with the trend at most 1.5 %, every period within 2 ms of
// the one with nothing open. Exits 1 when one is missed.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/view_cost_bench [--minutes 2]
//       [--case TEXT] [--traffic-minutes 10]

#include <sys/resource.h>

#include <QApplication>
#include <QDateTime>
#include <QScreen>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "bench/poll_records.h"
#include "bench/simulated_window.h"
#include "meter/MeasurementDecoder.h"
#include "monitor/MonitorViews.h"
#include "monitor/Quantities.h"
#include "monitor/traffic/TrafficModel.h"
#include "monitor/traffic/TrafficView.h"
#include "monitor/trend/TrendHistory.h"
#include "monitor/trend/TrendWindow.h"
#include "tests/support/MetersimProcess.h"

using namespace bench;

namespace {

constexpr double kGoalPeriodMs = 2;
// A tick at 9600 baud: two exchanges of 300 ms and what lies between them.
constexpr std::int64_t kTickMs = 603;

double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Case {
    const char* name;
    bool traffic;
    int trend;  // quantities ticked; 0: no trend window
    double goalPct;
};

constexpr Case kCases[] = {
    {"nothing open", false, 0, 1.0},
    {"traffic view", true, 0, 1.0},
    {"trend, 10 quantities", false, 10, 1.0},
    {"trend, 30 quantities", false, 30, 1.5},
    {"traffic view + trend 10", true, 10, 1.5},
};

struct Figures {
    double corePct = 0;
    double guiPct = 0;
    double medianMs = 0;
    std::size_t ticks = 0;
    std::size_t trendPoints = 0;
    std::size_t trafficLines = 0;
};

// The views of a case, opened beside the main window; the traffic view holding the polling
// ticks of `trafficMinutes` before now.
void OpenViews(TickedWindow& w, const Case& c, double trafficMinutes) {
    if (c.traffic) {
        w.Views().OpenTraffic();
        TrafficView* traffic = w.Views().Traffic();
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        const auto ticks = static_cast<std::int64_t>(trafficMinutes * 60'000.0 / kTickMs);
        for (std::int64_t i = 0; i < ticks; ++i) {
            for (const ExchangeRecord& record :
                 PollTickRecords(static_cast<std::uint64_t>(i), now - (ticks - i) * kTickMs)) {
                traffic->OnExchange(record);
            }
        }
    }
    if (c.trend == 0) {
        return;
    }
    w.Views().OpenTrend();
    TrendWindow* trend = w.Views().Trend();
    int ticked = 0;
    for (const Quantity& q : MeasuredQuantities()) {
        if (Trendable(q)) {
            trend->SetShown(QString::fromStdString(q.key), ticked < c.trend);
            ticked += ticked < c.trend ? 1 : 0;
        }
    }
    // The whole span before now, with values that wander as a meter's do: slowly, with a
    // little noise on top.
    const std::uint8_t block[82] = {};
    std::vector<Measurement> values = DecodeMeasurementBlock(block, 1, 1, 4);
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    for (std::int64_t at = now - TrendHistory::kSpanMs, i = 0; at < now; at += kTickMs, ++i) {
        for (std::size_t k = 0; k < values.size(); ++k) {
            values[k].value =
                230.0 + 2.0 * std::sin(static_cast<double>(i) / 60.0 + static_cast<double>(k)) +
                0.05 * static_cast<double>((i * 7 + static_cast<long>(k)) % 5);
        }
        trend->AddTick(at, values);
    }
}

// Each case starts with views of its own: an empty list, a trend of its own span.
void CloseViews(TickedWindow& w) {
    delete w.Views().Traffic();
    delete w.Views().Trend();
}

Figures Measure(SimulatedWindow& sim, const Case& c, double minutes, double trafficMinutes) {
    using namespace std::chrono;
    TickedWindow& w = *sim.window;
    OnGui(&w, [&] { OpenViews(w, c, trafficMinutes); });
    sim.SetPolling(true);
    const auto length = duration_cast<Steady::duration>(duration<double>(minutes * 60.0));
    const Steady::duration last =
        minutes >= 2 ? duration_cast<Steady::duration>(std::chrono::minutes(1)) : length / 2;
    std::this_thread::sleep_for(length - last);
    const Steady::time_point from = Steady::now();
    const double cpuFrom = ProcessCpuMs();
    const double guiFrom = OnGui(&w, [] { return ThreadCpuMs(); });
    std::this_thread::sleep_for(last);
    const Steady::time_point to = Steady::now();
    const double cpuTo = ProcessCpuMs();
    const double guiTo = OnGui(&w, [] { return ThreadCpuMs(); });
    Figures f;
    f.trendPoints = OnGui(&w, [&]() -> std::size_t {
        TrendWindow* trend = w.Views().Trend();
        return trend != nullptr && c.trend > 0 ? trend->History().Points("voltage_a").size() : 0;
    });
    f.trafficLines = OnGui(&w, [&]() -> std::size_t {
        TrafficView* traffic = w.Views().Traffic();
        return traffic != nullptr && c.traffic ? traffic->Model().History().Lines() : 0;
    });
    sim.SetPolling(false);
    OnGui(&w, [&] { CloseViews(w); });

    std::vector<double> periods;
    const std::vector<Steady::time_point> starts = w.TickStarts();
    for (std::size_t i = 1; i < starts.size(); ++i) {
        if (starts[i - 1] >= from && starts[i] <= to) {
            periods.push_back(Ms(starts[i] - starts[i - 1]));
            ++f.ticks;
        }
    }
    const double span = Ms(to - from);
    f.corePct = 100.0 * (cpuTo - cpuFrom) / span;
    f.guiPct = 100.0 * (guiTo - guiFrom) / span;
    f.medianMs = Percentile(periods, 0.5);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    double minutes = 2;
    double trafficMinutes = 10;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--minutes") == 0) {
            minutes = std::atof(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--case") == 0) {
            only = argv[i + 1];
        } else if (std::strcmp(argv[i], "--traffic-minutes") == 0) {
            trafficMinutes = std::atof(argv[i + 1]);
        }
    }
    if (!(minutes > 0) || !(trafficMinutes >= 0)) {
        std::fputs("usage: view_cost_bench [--minutes M] [--case TEXT] [--traffic-minutes M]\n",
                   stderr);
        return 2;
    }
    PrivateConfig config;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    Metersim metersim({"--address", "1", "--baud", "9600"});
    const std::string device = metersim.FirstLine();
    if (device.empty()) {
        std::fputs("metersim did not start\n", stderr);
        return 2;
    }
    SimulatedWindow sim;
    std::string error;
    if (!sim.Start(error, device)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }

    // The cases whose names contain TEXT (all without --case); the first is always run, as
    // the others' periods are measured against it.
    std::vector<const Case*> cases;
    for (const Case& c : kCases) {
        if (cases.empty() || std::strstr(c.name, only.c_str()) != nullptr) {
            cases.push_back(&c);
        }
    }
    std::vector<Figures> figures;
    std::thread driver([&] {
        for (const Case* c : cases) {
            figures.push_back(Measure(sim, *c, minutes, trafficMinutes));
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    driver.join();

    std::printf(
        "%.1f minutes a case, measured over the last %s; metersim at 9600 baud; the traffic "
        "view started holding %.0f minutes of lines\n",
        minutes, minutes >= 2 ? "minute" : "half", trafficMinutes);
    std::printf("%-26s %9s %9s %8s %14s %10s %9s\n", "", "CPU", "goal", "window", "median period",
                "vs none", "ticks");
    bool pass = true;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const Figures& f = figures[i];
        const double diff = f.medianMs - figures.front().medianMs;
        const Case& c = *cases[i];
        const bool ok = f.corePct <= c.goalPct && std::fabs(diff) <= kGoalPeriodMs && f.ticks > 0;
        pass = pass && ok;
        std::printf("%-26s %7.2f %% %7.1f %% %6.2f %% %11.1f ms %+7.1f ms %9zu %s", c.name,
                    f.corePct, c.goalPct, f.guiPct, f.medianMs, diff, f.ticks,
                    ok ? "ok" : "MISSED");
        if (f.trendPoints > 0) {
            std::printf("  (trend held %zu points of each)", f.trendPoints);
        }
        if (f.trafficLines > 0) {
            std::printf("  (traffic held %zu lines)", f.trafficLines);
        }
        std::printf("\n");
    }
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
