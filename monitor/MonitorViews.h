// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/LineOutcome.h"
#include "core/LineWorker.h"
#include "meter/MeasurementDecoder.h"
#include "monitor/log/CsvLogFile.h"
#include "monitor/log/CsvRows.h"
#include "monitor/log/LogInterval.h"
#include "monitor/status/LinkStatus.h"
#include "monitor/wiring/RecentReadings.h"

class CDialogBase;
class LinkStatusStrip;
class ExchangeObserverSeat;
class JournalWindow;
class QAction;
class QBoxLayout;
class QMenuBar;
struct ReportRequest;
class SettingsStore;
class TrafficView;
class TrendWindow;
class WindowJournal;
class WiringWindow;

// The window's side of the line as the views show it: whether it polls or scans, and the
// host's line settings.
struct WindowLineState {
    bool polling = false;   // timer 1 runs
    bool scanning = false;  // timer 2 runs
    bool portOpen = false;
    int baud = 9600;
    int parity = 0;
    std::string port;  // the device
    int address = 0;   // the address box's
};

// What the main window shows about its line besides the template: the menu bar, the status
// strip, the greying of stale measurement boxes, the traffic view, the log file and the
// trend window, and the journal of the window's writes with its view. The window hands in each
// timer-1 tick's outcome and tells when polling may have started or stopped; `state` gives the
// rest.
class MonitorViews : public QObject {
    Q_OBJECT
public:
    // Sets the menu bar on the window's layout and adds the strip at its end; the traffic view
    // watches `link`. The journal writes on a thread of its own when `journal` is Threaded.
    MonitorViews(CDialogBase& window, QBoxLayout* windowLayout, ExchangeObserverSeat& link,
                 std::function<WindowLineState()> state,
                 LineWorker::Mode journal = LineWorker::Mode::Inline);
    ~MonitorViews() override;

    // After a timer-1 tick: the lamp, the counts, the log row and the trend point.
    void PollTicked(const PollOutcome& outcome);
    // The scan begins; after each of its ticks, the probe of `address` (when the port let it).
    void ScanStarted();
    void ProbeTicked(const ProbeOutcome& outcome, int address);
    // The strip's counts start again (its context menu, and 查看).
    void ResetCounts();
    // Timer 1 or the port may have changed.
    void Refresh();
    // A word in the strip on what a command just did, instead of a box; empty takes it away.
    void ShowNote(const QString& text);

    void OpenTraffic();
    void OpenTrend();
    void OpenWiring();
    void OpenJournal();
    // Starts logging to the file, a row for every poll or (seconds 1, 10 or 60) the last
    // poll of each interval; false (after a message) when it cannot be opened.
    bool StartLog(const QString& path, int seconds = 0);
    // Writes the row an interval still holds, then closes the file.
    void StopLog();
    bool Logging() const { return m_log.IsOpen(); }
    // 调试报告: the dialog, then the report of what the window polled (no frame goes out
    // for it).
    void OpenReport();
    // Writes the report; false (after a message) when the file cannot be written.
    bool WriteReport(const ReportRequest& request);
    std::int64_t StartedMs() const { return m_startedMs; }
    QString LogPath() const;

    const LinkStatus& Status() const { return m_status; }
    LinkStatusStrip* Strip() const { return m_strip; }
    QMenuBar* MenuBar() const { return m_menuBar; }
    // nullptr until first opened.
    TrafficView* Traffic() const;
    TrendWindow* Trend() const;
    WiringWindow* Wiring() const;
    JournalWindow* JournalView() const;
    // The record of the window's writes to the meter.
    WindowJournal& Journal() const { return *m_journal; }
    SettingsStore& Settings() const { return *m_settings; }

private:
    void BuildMenu();
    void PickLogFile();
    void LogTick(std::int64_t ms, const CsvTick& tick);
    // A row to the file; on a failure logging ends and the message is shown after the tick.
    void WriteLogRow(const std::string& row);
    void ShowGreyed(bool greyed);
    // Whether the wiring window's result is still that of the readings coming in.
    void ShowFreshness();
    // The measurement boxes on the screen, which no view may cover.
    QRect MeasurementArea() const;
    void ShowLogState();
    void JournalAppended(int error, bool tell);

    CDialogBase& m_window;
    ExchangeObserverSeat& m_link;
    std::function<WindowLineState()> m_state;
    std::unique_ptr<SettingsStore> m_settings;
    QMenuBar* m_menuBar;
    LinkStatusStrip* m_strip;
    QAction* m_resetCounts = nullptr;
    QAction* m_logStart = nullptr;
    QAction* m_logStop = nullptr;
    QAction* m_report = nullptr;
    QPointer<TrafficView> m_traffic;
    QPointer<TrendWindow> m_trend;
    QPointer<WiringWindow> m_wiring;
    QPointer<JournalWindow> m_journalView;
    std::unique_ptr<WindowJournal> m_journal;
    LinkStatus m_status;
    CsvLogFile m_log;
    LogRowPicker m_logRows;
    // For the report: when the program started, the last reading and the few before it.
    std::int64_t m_startedMs = 0;
    std::optional<meter::Reading> m_lastReading;
    std::int64_t m_lastReadingMs = 0;
    RecentReadings m_recentReadings;
    std::optional<bool> m_greyed;
    // The settings block the last poll that read one brought, for the strip.
    std::optional<meter::SettingsBlock> m_polledSettings;
    // Catches what the tick's own ending changes (a port error closes the port).
    QTimer m_refreshLater;
};
