// SPDX-License-Identifier: GPL-3.0-or-later
// The main window in a real X server, polling the simulated meter on a pty with the real
// clock, driven by real input (xdotool): clicks and keys that arrive while back-to-back
// ticks run must be handled after at most the tick in progress. One case orders a click
// against a tick that fell due, on the fake line.

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "app/CMeterMonitorApp.h"
#include "app/MainWindowWiring.h"
#include "link/Clock.h"
#include "link/PosixSerialPort.h"
#include "meter/MeterMap.h"
#include "monitor/CMeterMonitorDlg.h"
#include "monitor/MonitorViews.h"
#include "monitor/log/LogDialog.h"
#include "monitor/status/LinkStatusStrip.h"
#include "monitor/traffic/TrafficModel.h"
#include "monitor/traffic/TrafficTable.h"
#include "monitor/traffic/TrafficView.h"
#include "monitor/trend/TrendWindow.h"
#include "monitor/wiring/WiringWindow.h"
#include "res/resource.h"
#include "sim/MeterSimulator.h"
#include "sim/WiringFaults.h"
#include "tests/support/MeterLine.h"
#include "tests/support/ModalHelpers.h"
#include "tests/support/QtTestMain.h"
#include "ui/ProgramUi.h"

namespace {

using Steady = std::chrono::steady_clock;

// Records when each tick starts.
class ProbedWindow : public CMeterMonitorDlg {
public:
    using CMeterMonitorDlg::CMeterMonitorDlg;
    void OnTimer(unsigned id) override {
        tickStarts.push_back(Steady::now());
        CMeterMonitorDlg::OnTimer(id);
    }
    std::vector<Steady::time_point> tickStarts;
};

// Records when an input event of one kind reaches a widget.
class Arrival : public QObject {
public:
    Arrival(QWidget* target, QEvent::Type type) : m_type(type) { target->installEventFilter(this); }
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == m_type && !at) {
            at = Steady::now();
        }
        return false;
    }
    std::optional<Steady::time_point> at;

private:
    QEvent::Type m_type;
};

// Runs xdotool on another thread, so the GUI thread goes on with its ticks meanwhile. `done`
// is when xdotool has returned: its events are in the X server by then.
class RealInput {
public:
    explicit RealInput(QStringList args) {
        m_thread = std::thread([this, command = QStringLiteral("xdotool ") + args.join(u' ')] {
            m_status = std::system(command.toLocal8Bit().constData());
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = Steady::now();
        });
    }
    ~RealInput() { m_thread.join(); }
    std::optional<Steady::time_point> Done() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_done;
    }
    int Status() const { return m_status; }

private:
    std::thread m_thread;
    std::mutex m_mutex;
    std::optional<Steady::time_point> m_done;
    std::atomic<int> m_status{-1};
};

// The pointer comes from outside the window first, as a hand on the mouse would bring it.
QStringList ClickAt(QWidget* widget) {
    const QPoint p = widget->mapToGlobal(widget->rect().center());
    const QPoint outside = widget->window()->frameGeometry().bottomRight() + QPoint(40, 40);
    return {"mousemove", "--sync", QString::number(outside.x()), QString::number(outside.y()),
            "mousemove", "--sync", QString::number(p.x()),       QString::number(p.y()),
            "click",     "1"};
}

// Clicks where the pointer rests while tick `clickIn` runs, then lets the period pass before
// the tick's own work: the click is queued and the next tick is due when the tick ends.
class ClickInTickWindow : public CMeterMonitorDlg {
public:
    using CMeterMonitorDlg::CMeterMonitorDlg;
    void OnTimer(unsigned id) override {
        if (id == 1 && m_nTickCount + 1 == clickIn) {
            clickStatus = std::system("xdotool click 1");
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * m_nPollInterval));
        }
        CMeterMonitorDlg::OnTimer(id);
    }
    long long clickIn = 3;
    int clickStatus = -1;
};

int TicksStartedBetween(const ProbedWindow& w, Steady::time_point from, Steady::time_point to) {
    int n = 0;
    for (const Steady::time_point start : w.tickStarts) {
        n += start > from && start < to ? 1 : 0;
    }
    return n;
}

}  // namespace

class XcbTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void clickOnRunStopBetweenTicks();
    void clickOnExitBetweenTicks();
    void enterInAddressBoxWhilePolling();
    void queuedClickGoesBeforeTheDueTick();
    void screenshotOfPollingWindow_data();
    void screenshotOfPollingWindow();
    void screenshotOfWiringWindow_data();
    void screenshotOfWiringWindow();
    void wiringWindowBesideACentredMainWindow_data();
    void wiringWindowBesideACentredMainWindow();
    void screenshotOfMeterSettingsAndLogDialog_data();
    void screenshotOfMeterSettingsAndLogDialog();

private:
    // Opens the window on the simulator, shows it at the screen's corner and starts polling
    // by a real click; returns after a few ticks.
    void StartPolling();

    std::unique_ptr<MeterSimulator> m_sim;
    std::unique_ptr<PosixSerialPort> m_port;
    SteadyClock m_clock;
    std::unique_ptr<ProbedWindow> m_window;
};

void XcbTest::init() {
    if (QGuiApplication::platformName() != u"xcb") {
        QSKIP("needs an X server (run under xvfb-run)");
    }
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        QFAIL("xdotool is missing: run scripts/setup.sh");
    }
    SetDialogBkColor();
    // The window takes its texts when it is built: the English row builds it in English.
    const char* row = QTest::currentDataTag();
    QVERIFY(UseLanguage(row != nullptr && qstrcmp(row, "english") == 0 ? Language::English
                                                                       : Language::Chinese));
    m_sim = std::make_unique<MeterSimulator>(MeterIdentity{1, 9600, 0});
    std::string error;
    QVERIFY2(m_sim->Start(&error), error.c_str());
    m_port = std::make_unique<PosixSerialPort>();
    m_window = std::make_unique<ProbedWindow>(*m_port, m_clock);
    WireMainWindow(*m_window);
    m_window->m_strCommPath = QString::fromStdString(m_sim->DevicePath());
    m_window->m_bySlaveAddr = 1;
    m_window->OnInitDialog();
    QVERIFY(m_port->IsOpen());
    QCOMPARE(m_window->m_nPollInterval, 300);
}

void XcbTest::cleanup() {
    UseLanguage(Language::Chinese);
    m_window.reset();
    m_port.reset();
    if (m_sim) {
        m_sim->Stop();
        m_sim.reset();
    }
}

void XcbTest::StartPolling() {
    ProbedWindow& w = *m_window;
    w.move(0, 0);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    {
        RealInput click(ClickAt(w.GetDlgItem(IDC_RUN)));
        QVERIFY(QTest::qWaitFor([&] { return w.m_bRunning == 1; }, 5000));
    }
    QVERIFY(w.IsTimerActive(1));
    // Ticks of 600 ms on a 300 ms period: they run back to back.
    QVERIFY(QTest::qWaitFor([&] { return w.m_nTickCount >= 3; }, 10000));
    QCOMPARE(w.m_nReplyCount, w.m_nTickCount - 1);
}

void XcbTest::clickOnRunStopBetweenTicks() {
    StartPolling();
    ProbedWindow& w = *m_window;
    Arrival release(w.GetDlgItem(IDC_RUN), QEvent::MouseButtonRelease);
    RealInput click(ClickAt(w.GetDlgItem(IDC_RUN)));
    QVERIFY(QTest::qWaitFor([&] { return w.m_bRunning == 0; }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return click.Done().has_value(); }, 5000));
    QCOMPARE(click.Status(), 0);
    QVERIFY(release.at.has_value());
    // The click waited for the tick in progress only: no tick started after the click was
    // in the X server and before the button got it.
    QCOMPARE(TicksStartedBetween(w, *click.Done(), *release.at), 0);
    QVERIFY(!w.IsTimerActive(1));
    const long long ticks = w.m_nTickCount;
    QTest::qWait(1500);
    QCOMPARE(w.m_nTickCount, ticks);
}

void XcbTest::clickOnExitBetweenTicks() {
    StartPolling();
    ProbedWindow& w = *m_window;
    Arrival release(w.GetDlgItem(IDCANCEL), QEvent::MouseButtonRelease);
    RealInput click(ClickAt(w.GetDlgItem(IDCANCEL)));
    QVERIFY(QTest::qWaitFor([&] { return !w.isVisible(); }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return click.Done().has_value(); }, 5000));
    QVERIFY(release.at.has_value());
    QCOMPARE(TicksStartedBetween(w, *click.Done(), *release.at), 0);
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QVERIFY(!m_port->IsOpen());
    QVERIFY(!w.IsTimerActive(1));
}

void XcbTest::enterInAddressBoxWhilePolling() {
    StartPolling();
    ProbedWindow& w = *m_window;
    auto* box = qobject_cast<QLineEdit*>(w.GetDlgItem(IDC_SLAVE_ADDR));
    QStringList keys = ClickAt(box);
    keys << "key"
         << "End"
         << "BackSpace"
         << "BackSpace"
         << "BackSpace"
         << "5"
         << "Return";
    // A prompt would mean the keys went astray; answer it rather than hang.
    ModalScript script;
    script.AnswerBox();
    script.Start();
    RealInput typing(keys);
    QVERIFY2(QTest::qWaitFor([&] { return !w.isVisible(); }, 15000),
             qPrintable(box->text() + u'|' + script.Texts().join(u'|')));
    QVERIFY(script.Texts().isEmpty());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(int(w.m_bySlaveAddr), 5);
    QVERIFY(!m_port->IsOpen());
}

void XcbTest::queuedClickGoesBeforeTheDueTick() {
    VirtualClock clock;
    FakeSerialBackend backend(clock);
    MeterModel meter(MeterIdentity{1, 9600, 0});
    UseMeter(backend, &meter);
    ClickInTickWindow w(backend, clock);
    WireMainWindow(w);
    w.m_bySlaveAddr = 1;
    w.OnInitDialog();
    w.move(0, 0);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWidget* button = w.GetDlgItem(IDC_RUN);
    const QPoint p = button->mapToGlobal(button->rect().center());
    QCOMPARE(std::system(qPrintable(
                 QStringLiteral("xdotool mousemove --sync %1 %2").arg(p.x()).arg(p.y()))),
             0);
    w.OnRunStop();
    QVERIFY(QTest::qWaitFor([&] { return w.m_bRunning == 0; }, 10000));
    QCOMPARE(w.clickStatus, 0);
    // The click stopped polling before the tick that fell due during its tick could run.
    QCOMPARE(w.m_nTickCount, w.clickIn);
    QVERIFY(!w.IsTimerActive(1));
    QTest::qWait(2 * w.m_nPollInterval);
    QCOMPARE(w.m_nTickCount, w.clickIn);
}

void XcbTest::screenshotOfPollingWindow_data() {
    QTest::addColumn<QString>("suffix");  // of the files' names
    QTest::addColumn<QString>("run");     // the Run/Stop button while polling
    QTest::newRow("chinese") << ""
                             << "停止";
    QTest::newRow("english") << "-en"
                             << "Stop";
}

// The polling window and its views in each language, every caption whole in its control.
void XcbTest::screenshotOfPollingWindow() {
    QFETCH(QString, suffix);
    QFETCH(QString, run);
    StartPolling();
    ProbedWindow& w = *m_window;
    QVERIFY(w.GetDlgItemText(IDC_VOLT_A).endsWith(QStringLiteral(" V")));
    QVERIFY(w.GetDlgItemText(IDC_FREQ).endsWith(QStringLiteral(" Hz")));
    QCOMPARE(w.GetDlgItemText(IDC_RUN), run);
    for (QWidget* control : w.findChildren<QWidget*>()) {
        if (control->isVisible() &&
            (qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control) ||
             qobject_cast<QGroupBox*>(control))) {
            QVERIFY2(control->width() >= control->minimumSizeHint().width(),
                     qPrintable(control->objectName()));
        }
    }
    QCOMPARE(w.Views().Status().CurrentLamp(), Lamp::Good);
    w.Views().OpenTraffic();
    w.Views().OpenTrend();
    TrafficView* traffic = w.Views().Traffic();
    TrendWindow* trend = w.Views().Trend();
    // They open beside the main window, within the screen; the traffic view has room to
    // keep clear of it.
    const QRect screen = w.screen()->availableGeometry();
    QVERIFY(screen.contains(traffic->frameGeometry()));
    QVERIFY(screen.contains(trend->frameGeometry()));
    QVERIFY(!traffic->frameGeometry().intersects(w.frameGeometry()));
    traffic->move(0, w.frameGeometry().bottom() + 20);
    trend->move(w.frameGeometry().right() + 20, 0);
    QVERIFY(QTest::qWaitForWindowExposed(traffic));
    QVERIFY(QTest::qWaitForWindowExposed(trend));
    long long ticks = w.m_nTickCount;
    QVERIFY(QTest::qWaitFor([&] { return w.m_nTickCount >= ticks + 4; }, 10000));
    QVERIFY(trend->History().Points("voltage_a").size() >= 3);
    const QPixmap healthy = w.grab();
    QCOMPARE(healthy.size(), w.size());
    // The meter falls silent: two ticks later the strip says so and the values are greyed.
    m_sim->SetFault(SimFault::Silence);
    ticks = w.m_nTickCount;
    QVERIFY(QTest::qWaitFor([&] { return w.m_nTickCount >= ticks + 3; }, 10000));
    QCOMPARE(w.Views().Status().CurrentLamp(), Lamp::Bad);
    QVERIFY(w.Views().Status().Stale());
    QVERIFY(traffic->Model().History().Exchanges() >= 12);
    QTest::qWait(50);  // the list catches up with the newest line
    const QPixmap stale = w.grab();
    const QPixmap silentStrip = w.Views().Strip()->grab();
    const QPixmap trendShot = trend->grab();

    // Noise ahead of each reply: the values come, the lamp is amber with the bytes skipped.
    const auto tickAfter = [&](SimFault fault, auto done) {
        m_sim->SetFault(fault);
        const long long from = w.m_nTickCount;
        return QTest::qWaitFor([&] { return w.m_nTickCount >= from + 2 && done(); }, 10000);
    };
    QVERIFY(tickAfter(SimFault::NoiseBefore,
                      [&] { return w.Views().Status().CurrentLamp() == Lamp::Skipped; }));
    const QPixmap amberStrip = w.Views().Strip()->grab();
    // Replies after the wait: the reason says so, the view marks where each belonged.
    QVERIFY(tickAfter(SimFault::Late,
                      [&] { return w.LastPollVerdict().reason == FailureReason::LateReply; }));
    QTest::qWait(50);
    const QPixmap lateStrip = w.Views().Strip()->grab();
    // One measurement reply opened to its bytes, the newest lines in sight.
    auto* list = traffic->findChild<TrafficTable*>(QStringLiteral("trafficList"));
    QVERIFY(list != nullptr);
    const TrafficModel& model = traffic->Model();
    for (int row = model.rowCount() - 1; row >= 0; --row) {
        if (model.FrameRows(model.LineOf(row)) > 0) {
            list->Toggle(row);
            break;
        }
    }
    list->scrollToBottom();
    QTest::qWait(50);
    const QPixmap trafficShot = traffic->grab();

    // The scan finds the meter at its address, and the strip says so until polling starts.
    m_sim->SetFault(SimFault::None);
    w.OnRunStop();
    m_sim->WithModel([](MeterModel& meter) { meter.SetIdentity({17, 9600, 0}); });
    w.OnScanAddress();
    QVERIFY(QTest::qWaitFor([&] { return w.Views().Status().FoundAddress() == 17; }, 20000));
    QVERIFY(!w.IsTimerActive(2));
    QTest::qWait(50);
    const QPixmap foundStrip = w.Views().Strip()->grab();

    const struct {
        QPixmap pixmap;
        const char* file;
    } shots[] = {
        {healthy, "screenshot.png"},          {stale, "screenshot-stale.png"},
        {silentStrip, "status-strip.png"},    {amberStrip, "status-strip-amber.png"},
        {lateStrip, "status-strip-late.png"}, {foundStrip, "status-strip-found.png"},
        {trafficShot, "traffic-view.png"},    {trendShot, "trend.png"},
    };
    const QByteArray dir = qgetenv("METERMONITOR_ARTIFACTS");
    for (const auto& shot : shots) {
        QVERIFY(!shot.pixmap.isNull());
        if (!dir.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(dir));
            QString name = QString::fromLatin1(shot.file);
            name.insert(name.lastIndexOf(u'.'), suffix);
            const QString file = QDir(QString::fromLocal8Bit(dir)).filePath(name);
            QVERIFY2(shot.pixmap.save(file), qPrintable(file));
        }
    }
}

void XcbTest::screenshotOfWiringWindow_data() {
    screenshotOfPollingWindow_data();
}

// The wiring check of a site whose CT of phase B is reversed, opened from the menu beside
// the polling window and on the screen.
void XcbTest::screenshotOfWiringWindow() {
    QFETCH(QString, suffix);
    m_sim->WithModel([](MeterModel& meter) {
        WiringFaults faults;
        AddWiringFault("ctreversed:B", &faults);
        meter.SetWiringFaults(faults);
    });
    StartPolling();
    ProbedWindow& w = *m_window;
    w.findChild<QAction*>(QStringLiteral("actionWiring"))->trigger();
    WiringWindow* wiring = w.Views().Wiring();
    QVERIFY(QTest::qWaitForWindowExposed(wiring));
    QVERIFY(QTest::qWaitFor([&] { return wiring->Readings() >= 5; }, 10000));
    QCOMPARE(wiring->Report().VerdictOf(meter::WiringCheck::CtPolarity),
             std::optional(meter::Verdict::Fault));
    const QRect screen = w.screen()->availableGeometry();
    QVERIFY(screen.contains(wiring->frameGeometry()));
    QVERIFY(!wiring->frameGeometry().intersects(w.frameGeometry()));
    const QPixmap shot = wiring->grab();
    QVERIFY(!shot.isNull());
    const QByteArray dir = qgetenv("METERMONITOR_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        const QString file = QDir(QString::fromLocal8Bit(dir))
                                 .filePath(QStringLiteral("wiring-check%1.png").arg(suffix));
        QVERIFY2(shot.save(file), qPrintable(file));
    }
}

void XcbTest::wiringWindowBesideACentredMainWindow_data() {
    screenshotOfPollingWindow_data();
}

// The main window where it first opens, in the middle of the screen: the wiring window goes
// beside it, made shorter, covering neither it nor its measurement boxes, and keeps its table.
void XcbTest::wiringWindowBesideACentredMainWindow() {
    QFETCH(QString, suffix);
    StartPolling();
    ProbedWindow& w = *m_window;
    const QRect screen = w.screen()->availableGeometry();
    w.move(screen.center() - w.frameGeometry().center() + w.pos());
    QTest::qWait(200);
    w.findChild<QAction*>(QStringLiteral("actionWiring"))->trigger();
    WiringWindow* wiring = w.Views().Wiring();
    QVERIFY(QTest::qWaitForWindowExposed(wiring));
    QVERIFY(QTest::qWaitFor([&] { return wiring->Readings() >= 2; }, 10000));
    QTest::qWait(200);
    QVERIFY(screen.contains(wiring->frameGeometry()));
    QVERIFY2(!wiring->frameGeometry().intersects(w.frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(wiring->frameGeometry().x())
                            .arg(wiring->frameGeometry().y())
                            .arg(wiring->frameGeometry().width())
                            .arg(wiring->frameGeometry().height())));
    QVERIFY(wiring->Table()->isVisible());
    QVERIFY(wiring->Table()->height() >
            3 * wiring->Table()->verticalHeader()->defaultSectionSize());
    const QByteArray dir = qgetenv("METERMONITOR_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        const QString file = QDir(QString::fromLocal8Bit(dir))
                                 .filePath(QStringLiteral("wiring-beside%1.png").arg(suffix));
        QVERIFY2(w.screen()->grabWindow(0).save(file), qPrintable(file));
    }
    // Polling stopped: the result stays, marked old.
    w.OnRunStop();
    QVERIFY(QTest::qWaitFor(
        [&] { return wiring->CurrentFreshness() == WiringWindow::Freshness::PollingStopped; },
        5000));
    QLabel* old = wiring->findChild<QLabel*>(QStringLiteral("wiringOld"));
    QVERIFY(old->isVisible());
    QVERIFY(!wiring->Table()->isEnabled());
    if (!dir.isEmpty()) {
        const QString file = QDir(QString::fromLocal8Bit(dir))
                                 .filePath(QStringLiteral("wiring-old%1.png").arg(suffix));
        QVERIFY2(wiring->grab().save(file), qPrintable(file));
    }
}

void XcbTest::screenshotOfMeterSettingsAndLogDialog_data() {
    screenshotOfPollingWindow_data();
}

// The strip with the meter's settings as polled and an address change said in it, and the
// dialog that starts the log, each text whole in its control.
void XcbTest::screenshotOfMeterSettingsAndLogDialog() {
    QFETCH(QString, suffix);
    m_sim->WithModel([](MeterModel& meter) {
        meter.SetRegister(meter::kSystemBlock + meter::kSysPt, 100);
        meter.SetRegister(meter::kSystemBlock + meter::kSysCt, 60);
    });
    StartPolling();
    ProbedWindow& w = *m_window;
    auto* settings = w.Views().Strip()->findChild<QLabel*>(QStringLiteral("statusMeterSettings"));
    auto* note = w.Views().Strip()->findChild<QLabel*>(QStringLiteral("statusNote"));
    QVERIFY(
        QTest::qWaitFor([&] { return settings->text().startsWith(u"PT 100 · CT 60 · "); }, 10000));
    ModalScript script;
    script.Then([](QWidget* modal) {
        auto* dialog = qobject_cast<CDialogBase*>(modal);
        QVERIFY(dialog != nullptr);
        dialog->SetDlgItemText(IDC_NEW_ADDR, QStringLiteral("5"));
        QMetaObject::invokeMethod(dialog->GetDlgItem(IDOK), "click", Qt::QueuedConnection);
    });
    script.Start();
    w.Command([&w] { w.OnChangeSlaveAddr(); });
    QVERIFY(script.Done());
    QCOMPARE(m_sim->Identity().address, 5);
    const long long ticks = w.m_nTickCount;
    QVERIFY(QTest::qWaitFor(
        [&] {
            return w.m_nTickCount >= ticks + 2 && w.Views().Status().CurrentLamp() == Lamp::Good;
        },
        10000));
    QVERIFY(!note->isHidden());
    for (QLabel* label : {settings, note}) {
        QVERIFY2(label->width() >= label->minimumSizeHint().width(),
                 qPrintable(label->objectName()));
    }
    const QPixmap strip = w.Views().Strip()->grab();

    LogDialog dialog({QStringLiteral("/home/engineer/metermonitor-20250307.csv"), 10}, &w);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (QWidget* control : dialog.findChildren<QWidget*>()) {
        if (control->isVisible() &&
            (qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control) ||
             qobject_cast<QComboBox*>(control))) {
            QVERIFY2(control->width() >= control->minimumSizeHint().width(),
                     qPrintable(control->objectName()));
        }
    }
    const QPixmap log = dialog.grab();
    dialog.reject();

    const QByteArray dir = qgetenv("METERMONITOR_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        const QDir folder(QString::fromLocal8Bit(dir));
        QVERIFY(
            strip.save(folder.filePath(QStringLiteral("status-strip-settings%1.png").arg(suffix))));
        QVERIFY(log.save(folder.filePath(QStringLiteral("log-dialog%1.png").arg(suffix))));
    }
}

MM_QTEST_MAIN(XcbTest, Language::Chinese)
#include "monitor_xcb_test.moc"
