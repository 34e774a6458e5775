// SPDX-License-Identifier: GPL-3.0-or-later
// What the trend window costs a polling tick once it holds ten minutes of points: the new
// point appended, the oldest dropped and the chart painted, for 10 and 30 quantities ticked,
// against the window hidden. Ticks are 603 ms apart, as at 9600 baud; the CPU share of a core
// is the cost per tick over that period. The drawing is real (the offscreen platform paints
// into its backing store), the clock is not needed: the ticks carry their own times.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStringList>
#include <algorithm>
#include <ctime>

#include "meter/MeasurementDecoder.h"
#include "monitor/Quantities.h"
#include "monitor/trend/TrendHistory.h"
#include "monitor/trend/TrendWindow.h"
#include "ui/SettingsStore.h"

namespace {

constexpr std::int64_t kTickMs = 603;

// CPU time of the whole process (every thread Qt uses to paint counts).
double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct TrendRun {
    SettingsStore store;
    TrendWindow trend{store, nullptr};
    std::vector<Measurement> values;
    std::int64_t nowMs = 1'700'000'000'000;
    long tick = 0;

    TrendRun(int quantities, bool shown) {
        const std::uint8_t block[82] = {};
        values = DecodeMeasurementBlock(block, 1, 1, 4);
        int ticked = 0;
        for (const Quantity& q : MeasuredQuantities()) {
            if (Trendable(q)) {
                trend.SetShown(QString::fromStdString(q.key), ticked++ < quantities);
            }
        }
        trend.resize(900, 600);
        if (shown) {
            trend.show();
        }
        // Ten minutes of points first: the cost that grows with the time the window is open.
        for (std::int64_t i = 0; i < TrendHistory::kSpanMs / kTickMs + 1; ++i) {
            Tick();
        }
        QApplication::processEvents();
    }

    void Tick() {
        ++tick;
        for (std::size_t i = 0; i < values.size(); ++i) {
            // A wandering value, so that every axis moves as a real one does.
            values[i].value = 230.0 + static_cast<double>((tick * 7 + static_cast<long>(i)) % 23);
        }
        nowMs += kTickMs;
        trend.AddTick(nowMs, values);
    }
};

void BM_TrendTick(benchmark::State& state) {
    const int quantities = static_cast<int>(state.range(0));
    const bool shown = state.range(1) != 0;
    TrendRun run(quantities, shown);
    const double cpuBefore = ProcessCpuMs();
    for (auto _ : state) {
        run.Tick();
        // The chart's update is posted; the paint follows it.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    const double cpuPerTick = (ProcessCpuMs() - cpuBefore) /
                              static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["cpu_ms_per_tick"] = cpuPerTick;
    state.counters["core_share_pct"] = 100.0 * cpuPerTick / static_cast<double>(kTickMs);
    state.SetLabel(QStringLiteral("%1 quantities, %2")
                       .arg(quantities)
                       .arg(shown ? QStringLiteral("shown") : QStringLiteral("hidden"))
                       .toStdString());
}
BENCHMARK(BM_TrendTick)
    ->Args({10, 1})
    ->Args({30, 1})
    ->Args({10, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
