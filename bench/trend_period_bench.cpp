// SPDX-License-Identifier: GPL-3.0-or-later
// What an open trend window costs the polling window over minutes, on a real X server with
// the real clock: the window polls the simulated meter back to back, first for the given
// minutes without the trend window, then as long again with it open and ticking the given
// number of quantities. Prints for each run the median tick period (from one tick's start on
// the line to the next) and the process's CPU share of a core, over the whole run, over its
// last minute (when the trend holds the most points) and minute by minute (halves of a run
// shorter than two minutes).
//
// Goals: the median tick period with the trend within 2 ms of the one without, and the trend
// adding at most 1 % of a core over the last minute. Exits 1 when one is missed.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/trend_period_bench [--minutes 2]
//       [--quantities 10]
// A 10-minute run (20 minutes in all) shows the trend once it holds its whole span.

#include <QApplication>
#include <QScreen>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "bench/simulated_window.h"
#include "monitor/MonitorViews.h"
#include "monitor/Quantities.h"
#include "monitor/trend/TrendWindow.h"

using namespace bench;

namespace {

constexpr double kGoalPeriodMs = 2;
constexpr double kGoalCorePct = 1;
using minutes_t = std::chrono::minutes;

double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Span {
    Steady::time_point from, to;
    double cpuFrom = 0, cpuTo = 0;
};

struct RunFigures {
    Span whole;
    // One a minute (halves of a run shorter than two minutes).
    std::vector<Span> pieces;
    // The last piece as long as the others: the trend holds the most points then.
    const Span& Last() const {
        const Span& back = pieces.back();
        return pieces.size() > 1 &&
                       back.to - back.from < (pieces.front().to - pieces.front().from) / 2
                   ? pieces[pieces.size() - 2]
                   : back;
    }
};

// Polls for `minutes`, noting the CPU time at the start of each piece and at the end.
RunFigures PollFor(SimulatedWindow& sim, double minutes) {
    using namespace std::chrono;
    sim.SetPolling(true);
    const auto length = duration_cast<Steady::duration>(duration<double>(minutes * 60.0));
    const Steady::duration step = length < minutes_t(2) ? length / 2 : minutes_t(1);
    RunFigures run;
    run.whole.from = Steady::now();
    run.whole.cpuFrom = ProcessCpuMs();
    const Steady::time_point end = run.whole.from + length;
    Span piece{run.whole.from, {}, run.whole.cpuFrom, 0};
    while (piece.from < end) {
        std::this_thread::sleep_until(std::min(piece.from + step, end));
        piece.to = Steady::now();
        piece.cpuTo = ProcessCpuMs();
        run.pieces.push_back(piece);
        piece = Span{piece.to, {}, piece.cpuTo, 0};
    }
    run.whole.to = piece.from;
    run.whole.cpuTo = piece.cpuFrom;
    sim.SetPolling(false);
    return run;
}

struct Shown {
    double medianMs = 0;
    double corePct = 0;
    std::size_t ticks = 0;
};

Shown Figures(const std::vector<Steady::time_point>& starts, const Span& span) {
    std::vector<double> periods;
    std::size_t ticks = 0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (starts[i] < span.from || starts[i] > span.to) {
            continue;
        }
        ++ticks;
        if (i > 0 && starts[i - 1] >= span.from) {
            periods.push_back(Ms(starts[i] - starts[i - 1]));
        }
    }
    return {Percentile(periods, 0.5), 100.0 * (span.cpuTo - span.cpuFrom) / Ms(span.to - span.from),
            ticks};
}

}  // namespace

int main(int argc, char** argv) {
    double minutes = 2;
    int quantities = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--minutes") == 0) {
            minutes = std::atof(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--quantities") == 0) {
            quantities = std::atoi(argv[i + 1]);
        }
    }
    if (!(minutes > 0) || quantities < 1) {
        std::fputs("usage: trend_period_bench [--minutes M] [--quantities N]\n", stderr);
        return 2;
    }
    PrivateConfig config;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    SimulatedWindow sim;
    std::string error;
    if (!sim.Start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    TickedWindow& w = *sim.window;

    RunFigures without;
    RunFigures with;
    int ticked = 0;
    std::size_t points = 0;
    std::string firstKey;
    std::thread driver([&] {
        without = PollFor(sim, minutes);
        OnGui(&w, [&] {
            w.Views().OpenTrend();
            TrendWindow* trend = w.Views().Trend();
            for (const Quantity& q : MeasuredQuantities()) {
                if (Trendable(q)) {
                    firstKey = firstKey.empty() ? q.key : firstKey;
                    trend->SetShown(QString::fromStdString(q.key), ticked < quantities);
                    ticked += ticked < quantities ? 1 : 0;
                }
            }
            // Beside the main window where the screen has room, else below it.
            const QRect screen = w.screen()->availableGeometry();
            const QRect main = w.frameGeometry();
            trend->move(main.right() + trend->frameGeometry().width() < screen.right()
                            ? QPoint(main.right() + 8, 0)
                            : QPoint(0, std::max(0, screen.bottom() - trend->height() - 40)));
            trend->raise();
        });
        with = PollFor(sim, minutes);
        points = OnGui(&w, [&] { return w.Views().Trend()->History().Points(firstKey).size(); });
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    driver.join();

    const std::vector<Steady::time_point> starts = w.TickStarts();
    const Shown a = Figures(starts, without.whole);
    const Shown b = Figures(starts, with.whole);
    const Shown aLast = Figures(starts, without.Last());
    const Shown bLast = Figures(starts, with.Last());
    std::printf(
        "%.1f minutes each, %d quantities ticked; the trend held %zu points of each at the end\n",
        minutes, ticked, points);
    std::printf("%-24s %8s %14s %10s | last %.1f min: %14s %10s\n", "", "ticks", "median period",
                "CPU", Ms(without.Last().to - without.Last().from) / 60000.0, "median period",
                "CPU");
    const auto row = [](const char* name, const Shown& all, const Shown& last) {
        std::printf("%-24s %8zu %11.1f ms %8.2f %% | %*s %11.1f ms %8.2f %%\n", name, all.ticks,
                    all.medianMs, all.corePct, 15, "", last.medianMs, last.corePct);
    };
    row("without the trend", a, aLast);
    row("with the trend open", b, bLast);
    // Piece by piece: what the trend costs as it fills.
    const auto pieces = [&](const char* name, const RunFigures& run, bool cpu) {
        std::printf("%-24s", name);
        for (const Span& piece : run.pieces) {
            const Shown shown = Figures(starts, piece);
            std::printf(" %6.1f", cpu ? shown.corePct : shown.medianMs);
        }
        std::printf("\n");
    };
    std::printf("each %s in turn:\n", minutes < 2 ? "half" : "minute");
    pieces("  period without, ms", without, false);
    pieces("  period with, ms", with, false);
    pieces("  CPU without, %", without, true);
    pieces("  CPU with, %", with, true);
    const double periodDiff = b.medianMs - a.medianMs;
    const double coreDiff = bLast.corePct - aLast.corePct;
    const bool pass = std::fabs(periodDiff) <= kGoalPeriodMs && coreDiff <= kGoalCorePct &&
                      a.ticks > 0 && b.ticks > 0;
    std::printf(
        "median period with - without %+.1f ms (goal within %.0f ms); CPU at the end (the "
        "last piece) with - without %+.2f %% of a core (goal at most %.0f %%): %s\n",
        periodDiff, kGoalPeriodMs, coreDiff, kGoalCorePct, pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
