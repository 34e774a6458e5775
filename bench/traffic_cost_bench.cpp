// SPDX-License-Identifier: GPL-3.0-or-later
// What a polling tick costs the window with no traffic view, with one that was opened and
// closed again, and with one open: a closed view must cost nothing. The fake line and the
// virtual clock leave only the program's own work in the tick.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "app/MainWindowWiring.h"
#include "monitor/CMeterMonitorDlg.h"
#include "monitor/MonitorViews.h"
#include "monitor/traffic/TrafficView.h"
#include "sim/MeterModel.h"
#include "tests/support/MeterLine.h"

namespace {

enum class View { None, Closed, Open };

void BM_PollTick(benchmark::State& state) {
    VirtualClock clock;
    FakeSerialBackend backend(clock);
    MeterModel meter(MeterIdentity{1, 9600, 0});
    UseMeter(backend, &meter);
    CMeterMonitorDlg window(backend, clock);
    WireMainWindow(window);
    window.m_bySlaveAddr = 1;
    window.OnInitDialog();
    const auto view = static_cast<View>(state.range(0));
    if (view != View::None) {
        window.Views().OpenTraffic();
        if (view == View::Closed) {
            window.Views().Traffic()->close();
        }
    }
    for (auto _ : state) {
        window.OnTimer(1);
        backend.ClearSent();
    }
    state.SetLabel(view == View::None     ? "no view"
                   : view == View::Closed ? "view closed"
                                          : "view open");
}
BENCHMARK(BM_PollTick)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's notes on every shown window would drown the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
