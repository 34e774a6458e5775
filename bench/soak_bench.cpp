// SPDX-License-Identifier: GPL-3.0-or-later
// The main window polling the simulated meter on the fake line, 100 000 ticks: the resident
// memory after 10 000 warm-up ticks and at the end, and the growth between them as a share of
// a 1 MiB limit. Once with the traffic view closed, once with it open, where it fills up to its
// 10 000 exchanges and then drops the oldest. Exits with 1 when a growth is over the limit.

#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <fstream>

#include "app/MainWindowWiring.h"
#include "monitor/CMeterMonitorDlg.h"
#include "monitor/MonitorViews.h"
#include "monitor/traffic/TrafficModel.h"
#include "monitor/traffic/TrafficView.h"
#include "res/resource.h"
#include "sim/MeterModel.h"
#include "tests/support/FakeSerialBackend.h"
#include "tests/support/MeterLine.h"

namespace {

constexpr long kWarmUpTicks = 10'000;
constexpr long kTicks = 100'000;
constexpr double kLimitBytes = 1024.0 * 1024.0;
// Ticks between two turns of the event loop, which paints what the ticks changed.
constexpr long kPaintEvery = 50;

double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long total = 0;
    long resident = 0;
    statm >> total >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double MiB(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

struct Soak {
    double warm = 0.0;
    double end = 0.0;
    long failed = -1;
    std::size_t kept = 0;
};

Soak Run(bool observed) {
    VirtualClock clock;
    FakeSerialBackend line(clock);
    MeterModel meter;
    UseMeter(line, &meter);
    CMeterMonitorDlg window(line, clock);
    WireMainWindow(window);
    window.OnInitDialog();
    window.SetDlgItemText(IDC_SLAVE_ADDR, QStringLiteral("1"));
    window.UpdateData(true, false);
    window.show();
    if (observed) {
        window.Views().OpenTraffic();
    }

    Soak soak;
    for (long tick = 1; tick <= kTicks; ++tick) {
        window.OnTimer(1);
        line.ClearSent();  // the fake line's own log of frames is no part of the program
        // The meter's values move with the time the tick took, so every text changes.
        meter.Advance(static_cast<double>(window.m_nPollInterval) / 1000.0);
        if (tick % kPaintEvery == 0) {
            QCoreApplication::processEvents();
        }
        if (tick == kWarmUpTicks) {
            soak.warm = ResidentBytes();
        }
    }
    soak.end = ResidentBytes();
    soak.failed = window.GetDlgItemText(IDC_FAILED).toLong();
    if (observed) {
        soak.kept = window.Views().Traffic()->Model().History().Exchanges();
    }
    window.DestroyWindow();
    return soak;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool over = false;
    std::printf("%-34s %12s %12s %9s %s\n", "soak, 100 000 ticks", "RSS 10 000", "RSS 100 000",
                "growth", "(share of 1 MiB)");
    for (const bool observed : {false, true}) {
        const Soak soak = Run(observed);
        const double growth = soak.end - soak.warm;
        over = over || growth > kLimitBytes || soak.failed != 0;
        std::printf(
            "%-34s %8.1f MiB %8.1f MiB %+9.3f  failed polls %ld, exchanges in the view %zu\n",
            observed ? "traffic view open and full" : "traffic view closed", MiB(soak.warm),
            MiB(soak.end), growth / kLimitBytes, soak.failed, soak.kept);
    }
    return over ? 1 : 0;
}
