// SPDX-License-Identifier: GPL-3.0-or-later
// What one polling tick costs the traffic view against the lines it holds, on a real X
// server: the view is shown holding N exchanges of polling ticks (a few hundred lines, as
// many as ten minutes leave, the whole bound), then takes ticks of two exchanges back to
// back; each tick is timed on the window's thread from the exchanges handed over to the list
// laid out and painted. The cost of a tick must not grow with what the list holds.
//
// Goal: the median tick with the list full within 1.5 times (or 0.1 ms) of the one with a
// few hundred lines. Exits 1 when it is missed.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/traffic_rows_bench [--ticks 100]

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "bench/poll_records.h"
#include "bench/simulated_window.h"
#include "monitor/traffic/TrafficModel.h"
#include "monitor/traffic/TrafficView.h"
#include "ui/SettingsStore.h"

using namespace bench;

namespace {

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Seat : ExchangeObserverSeat {
    ExchangeObserver* observer = nullptr;
    void SetObserver(ExchangeObserver* o) override { observer = o; }
    ExchangeObserver* Observer() const override { return observer; }
};

// Counts the paints of the list's viewport.
struct Paints : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

struct Figures {
    std::size_t lines = 0;  // held when the ticks began
    double insertMs = 0;    // the two exchanges into the model
    double tickMs = 0;      // and the list laid out and painted
    double wallMs = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

Figures Measure(SettingsStore& settings, std::size_t exchanges, int ticks) {
    Seat seat;
    TrafficView view(seat, settings, nullptr);
    view.move(0, 0);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        std::fputs("the traffic view was not shown\n", stderr);
        std::exit(2);
    }
    auto* list = view.findChild<QAbstractItemView*>(QStringLiteral("trafficList"));
    Paints paints;
    list->viewport()->installEventFilter(&paints);
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    std::uint64_t tick = 0;
    for (; 2 * tick < exchanges; ++tick) {
        for (const ExchangeRecord& record : PollTickRecords(tick, now - 603 * (1'000'000 - tick))) {
            view.OnExchange(record);
        }
    }
    list->scrollToBottom();
    QTest::qWait(200);
    const std::size_t held = view.Model().History().Lines();
    std::vector<double> inserts;
    std::vector<double> costs;
    std::vector<double> walls;
    for (int i = 0; i < ticks; ++i, ++tick) {
        const int painted = paints.count;
        const Steady::time_point from = Steady::now();
        const double start = ThreadCpuMs();
        for (const ExchangeRecord& record : PollTickRecords(tick, now - 603 * (1'000'000 - tick))) {
            view.OnExchange(record);
        }
        const double inserted = ThreadCpuMs();
        // The layout, the follow and the paint each come from the event loop.
        for (int pass = 0; pass < 50 && paints.count == painted; ++pass) {
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        const double end = ThreadCpuMs();
        inserts.push_back(inserted - start);
        costs.push_back(end - start);
        walls.push_back(Ms(Steady::now() - from));
        if (paints.count == painted) {
            std::fputs("the list was not painted after a tick\n", stderr);
            std::exit(2);
        }
    }
    if (list->verticalScrollBar()->value() != list->verticalScrollBar()->maximum()) {
        std::fputs("the list did not follow the newest line\n", stderr);
        std::exit(2);
    }
    return {held, Median(inserts), Median(costs), Median(walls)};
}

}  // namespace

int main(int argc, char** argv) {
    int ticks = 100;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--ticks") == 0) {
            ticks = std::atoi(argv[i + 1]);
        }
    }
    if (ticks <= 0) {
        std::fputs("usage: traffic_rows_bench [--ticks N]\n", stderr);
        return 2;
    }
    PrivateConfig config;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    SettingsStore settings;
    // A few hundred lines, ten minutes of polling, the whole bound.
    const std::size_t sizes[] = {200, 2000, 10'000};
    // Once before, so that the first case does not pay for the fonts' and the style's caches.
    Measure(settings, sizes[0], ticks);
    std::vector<Figures> figures;
    for (std::size_t exchanges : sizes) {
        figures.push_back(Measure(settings, exchanges, ticks));
    }
    std::printf("%d ticks of two exchanges each, medians on the window's thread\n", ticks);
    std::printf("%10s %12s %14s %12s\n", "lines held", "insert", "tick (CPU)", "tick (wall)");
    for (const Figures& f : figures) {
        std::printf("%10zu %9.3f ms %11.3f ms %9.3f ms\n", f.lines, f.insertMs, f.tickMs, f.wallMs);
    }
    const double few = figures.front().tickMs;
    const double full = figures.back().tickMs;
    const bool pass = full <= std::max(1.5 * few, few + 0.1);
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
