// SPDX-License-Identifier: GPL-3.0-or-later
// How soon the window shows what a hand does while it polls the simulated meter, against the
// same window stopped, in one run: real X server, real input (xdotool), real clock, the line
// on its thread as the program runs it. Each figure runs from the start of the input to the
// first paint it causes:
//   - a click on 运行/停止 to the button's first paint after the press reached it;
//   - a click on the 查看 title to the first paint of its menu (Escape closes it again);
//   - a wheel step over a full traffic view to its list's first paint after the wheel event.
// Polling, the clicks fall at random moments of the tick; stopped, a click on 运行 is undone
// at once, so that the window stays stopped. Blocks of each state alternate, so that a change
// in the machine's load meets both.
//
// Goals: p99 while polling at most 20 ms, median while polling at most twice the median
// stopped, and no input waiting for the wire: the worst while polling under one 300 ms wait.
// Exits 1 when a goal is missed.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/input_latency_bench [samples]

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <utility>

#include "bench/simulated_window.h"
#include "core/ExchangeObserver.h"
#include "monitor/MonitorViews.h"
#include "monitor/traffic/TrafficHistory.h"
#include "monitor/traffic/TrafficModel.h"
#include "monitor/traffic/TrafficView.h"

using namespace bench;

namespace {

constexpr double kGoalP99Ms = 20;
constexpr double kGoalRatio = 2;
constexpr double kWireWaitMs = 300;
constexpr int kBlock = 10;
constexpr auto kPaintTimeout = std::chrono::seconds(5);

// The first paint of a widget once its trigger (a press, a wheel turn) has reached it; with
// QEvent::None, the first paint after arming (a popup's opening). Armed from the driving
// thread, seen on the window's.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* widget, QEvent::Type trigger) : m_trigger(trigger) {
        widget->installEventFilter(this);
    }
    void Arm() {
        m_paintedAt = 0;
        m_seen = m_trigger == QEvent::None;
        m_armed = true;
    }
    std::optional<Steady::time_point> PaintedAt() const {
        const Steady::rep at = m_paintedAt;
        return at == 0
                   ? std::nullopt
                   : std::optional<Steady::time_point>(Steady::time_point(Steady::duration(at)));
    }
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (!m_armed) {
            return false;
        }
        // A press soon after a click at the same place comes as a double click.
        const QEvent::Type type =
            event->type() == QEvent::MouseButtonDblClick ? QEvent::MouseButtonPress : event->type();
        if (type == m_trigger) {
            m_seen = true;
        } else if (event->type() == QEvent::Paint && m_seen) {
            m_paintedAt = Steady::now().time_since_epoch().count();
            m_armed = false;
        }
        return false;
    }

private:
    const QEvent::Type m_trigger;
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_seen{false};
    std::atomic<Steady::rep> m_paintedAt{0};
};

// One kind of input: where the pointer goes, what xdotool does there, what puts the window
// back afterwards.
struct Kind {
    Kind(const char* name_, FirstPaint* probe_, QPoint at_, std::function<std::string()> input_,
         std::function<void(bool)> after_)
        : name(name_), probe(probe_), at(at_), input(std::move(input_)), after(std::move(after_)) {}
    const char* name;
    FirstPaint* probe;
    QPoint at;
    std::function<std::string()> input;
    std::function<void(bool polling)> after;
    std::vector<double> polling;
    std::vector<double> stopped;
    int timeouts = 0;
};

QPoint Centre(QWidget* widget) {
    return widget->mapToGlobal(widget->rect().center());
}

// By way of a point beside it: --sync waits for a motion, and none comes when the pointer is
// there already.
std::string MoveTo(QPoint at) {
    const auto move = [](int x, int y) {
        return " mousemove --sync " + std::to_string(x) + " " + std::to_string(y);
    };
    return "xdotool" + move(at.x() + 4, at.y()) + move(at.x(), at.y());
}

// An exchange as a polling tick leaves it in the traffic view: a request and its reply.
ExchangeRecord TypicalRecord(std::uint32_t atMs) {
    ExchangeRecord record;
    record.startMs = atMs;
    record.endMs = atMs + 300;
    record.request = {0x01, 0x03, 0x00, 0x00, 0x00, 0x29, 0x84, 0x1C};
    record.collected = true;
    record.received.assign(87, 0x42);
    record.searched = true;
    record.found = 0;
    return record;
}

void Sample(Kind& kind, bool polling, std::mt19937& random, bool keep) {
    // Anywhere in a tick of two 300 ms waits and the work around them (stopped likewise).
    std::uniform_int_distribution<int> pause(0, 650);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    const std::string input = "xdotool " + kind.input();
    kind.probe->Arm();
    const Steady::time_point start = Steady::now();
    Run(input);
    std::optional<Steady::time_point> painted;
    while (!(painted = kind.probe->PaintedAt()) && Steady::now() - start < kPaintTimeout) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!painted) {
        ++kind.timeouts;
    } else if (keep) {
        (polling ? kind.polling : kind.stopped).push_back(Ms(*painted - start));
    }
    kind.after(polling);
}

void Measure(SimulatedWindow& sim, Kind& kind, int samples, std::mt19937& random) {
    for (int done = 0; done < samples; done += kBlock) {
        for (const bool polling : {false, true}) {
            std::fprintf(stderr, "%s, %s: %d of %d\n", kind.name, polling ? "polling" : "stopped",
                         done, samples);
            sim.SetPolling(polling);
            Run(MoveTo(kind.at));
            // The first of a state warms up what the input shows (a menu's first layout).
            if (done == 0) {
                Sample(kind, polling, random, false);
            }
            for (int i = 0; i < std::min(kBlock, samples - done); ++i) {
                Sample(kind, polling, random, true);
            }
        }
    }
}

struct Figures {
    double median, p95, p99, worst;
};

Figures Of(const std::vector<double>& v) {
    return {Percentile(v, 0.5), Percentile(v, 0.95), Percentile(v, 0.99),
            v.empty() ? 0 : *std::max_element(v.begin(), v.end())};
}

constexpr int kNameColumns = 38;

// The text padded to `columns` on a terminal, where a Chinese character takes two.
std::string Padded(const std::string& text, int columns) {
    int width = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        width += (byte & 0xC0) == 0x80 ? 0 : byte >= 0xE0 ? 2 : 1;
    }
    return text + std::string(static_cast<std::size_t>(std::max(0, columns - width)), ' ');
}

bool Report(const Kind& kind) {
    const Figures p = Of(kind.polling);
    const Figures s = Of(kind.stopped);
    const double ratio = s.median > 0 ? p.median / s.median : 0;
    const bool pass = kind.timeouts == 0 && !kind.polling.empty() && p.p99 <= kGoalP99Ms &&
                      ratio <= kGoalRatio && p.worst < kWireWaitMs;
    std::printf("%s %6.1f %6.1f %6.1f %6.1f | %6.1f %6.1f %6.1f %6.1f | %5.2f  %s\n",
                Padded(kind.name, kNameColumns).c_str(), p.median, p.p95, p.p99, p.worst, s.median,
                s.p95, s.p99, s.worst, ratio, pass ? "PASS" : "FAIL");
    if (kind.timeouts > 0) {
        std::printf("  %d inputs showed no paint within %lld s\n", kind.timeouts,
                    static_cast<long long>(kPaintTimeout.count()));
    }
    return pass;
}

}  // namespace

int main(int argc, char** argv) {
    const int samples = argc > 1 ? std::max(kBlock, std::atoi(argv[1])) : 100;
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

    // 运行/停止. Stopped, the click that starts polling is undone at once (before the first
    // tick falls due); polling, the click stops it after the tick in hand and polling is
    // started again by the button once that is done.
    std::atomic<bool> undo{false};
    std::atomic<int> clicks{0};
    QObject::connect(w.m_btnRun, &QPushButton::clicked, &w, [&] {
        if (undo) {
            w.Input([&] { w.OnRunStop(); });
        }
        ++clicks;
    });
    FirstPaint buttonPaint(w.m_btnRun, QEvent::MouseButtonPress);
    int clicksBefore = 0;
    Kind button{"click 运行/停止 -> repaint", &buttonPaint, Centre(w.m_btnRun),
                [&] {
                    undo = !OnGui(&w, [&] { return w.m_bRunning != 0; });
                    clicksBefore = clicks;
                    return std::string("click 1");
                },
                [&](bool polling) {
                    // The paint comes with the press; the click itself ends with the release.
                    WaitFor("the click", [&] { return clicks != clicksBefore; });
                    undo = false;
                    if (polling) {
                        WaitFor("the stop", [&] {
                            return !OnGui(&w, [&] { return w.m_bRunning != 0 || w.Busy(); });
                        });
                        sim.SetPolling(true);
                    }
                }};

    // 查看: the menu bar's first menu.
    QMenuBar* bar = w.Views().MenuBar();
    QMenu* viewMenu = bar->actions().front()->menu();
    FirstPaint menuPaint(viewMenu, QEvent::None);
    Kind menu{"click 查看 -> menu painted", &menuPaint,
              bar->mapToGlobal(bar->actionGeometry(viewMenu->menuAction()).center()),
              [] { return std::string("click 1"); },
              [&](bool) {
                  Run("xdotool key Escape");
                  WaitFor("the menu to close",
                          [&] { return !OnGui(&w, [&] { return viewMenu->isVisible(); }); });
              }};

    // The traffic view full to its cap, beside or below the main window, scrolled half-way.
    w.Views().OpenTraffic();
    TrafficView* traffic = w.Views().Traffic();
    for (std::size_t i = 0; i < TrafficHistory::kMaxExchanges; ++i) {
        traffic->OnExchange(TypicalRecord(static_cast<std::uint32_t>(i * 603)));
    }
    traffic->move(0, std::min(w.frameGeometry().bottom() + 8, 1024 - traffic->height() - 40));
    traffic->raise();
    auto* list = traffic->findChild<QAbstractItemView*>(QStringLiteral("trafficList"));
    if (!QTest::qWaitForWindowExposed(traffic) || list == nullptr) {
        std::fputs("the traffic view was not shown\n", stderr);
        return 2;
    }
    QApplication::processEvents();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    FirstPaint wheelPaint(list->viewport(), QEvent::Wheel);
    int wheelSteps = 0;
    Kind wheel{"wheel in full traffic view -> repaint", &wheelPaint, Centre(list->viewport()),
               // Down and up in turn, so that the list stays in its middle.
               [&] { return std::string(wheelSteps++ % 2 == 0 ? "click 5" : "click 4"); },
               [](bool) {}};
    const long long records = static_cast<long long>(traffic->Model().History().Exchanges());
    // The view was only needed shown for its geometry; it watches the line from now on.
    traffic->lower();
    w.raise();

    std::vector<Kind*> kinds{&button, &menu, &wheel};
    std::thread driver([&] {
        std::mt19937 random(20240611);
        for (Kind* kind : kinds) {
            if (kind == &wheel) {
                OnGui(&w, [&] { traffic->raise(); });
            }
            Measure(sim, *kind, samples, random);
        }
        sim.SetPolling(false);
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    driver.join();

    const std::vector<Steady::time_point> starts = w.TickStarts();
    std::vector<double> periods;
    for (std::size_t i = 1; i < starts.size(); ++i) {
        periods.push_back(Ms(starts[i] - starts[i - 1]));
    }
    std::printf(
        "%d samples of each input in each state; %zu ticks, %lld replies, "
        "median tick period %.1f ms; traffic view %lld exchanges\n",
        samples, starts.size(), w.m_nReplyCount + 1, Percentile(periods, 0.5), records);
    std::printf("%s %-27s | %-27s | %s\n", Padded("ms from the input", kNameColumns).c_str(),
                "polling: median p95 p99 worst", "stopped: median p95 p99 worst", "ratio");
    bool pass = true;
    for (const Kind* kind : kinds) {
        pass = Report(*kind) && pass;
    }
    std::printf(
        "goals: p99 polling <= %.0f ms, median polling <= %.0f x stopped, worst polling "
        "< %.0f ms (one wait on the wire): %s\n",
        kGoalP99Ms, kGoalRatio, kWireWaitMs, pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
