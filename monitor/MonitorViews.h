// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

#include "meter/MeasurementDecoder.h"
#include "monitor/CsvLogFile.h"
#include "monitor/CsvRows.h"
#include "monitor/LinkStatus.h"

class CMeterMonitorDlg;
class LinkStatusStrip;
class QAction;
class QBoxLayout;
class QMenuBar;
class SettingsStore;
class TrafficView;
class TrendWindow;

// What the main window shows about its line besides the template: the menu bar, the status
// strip, the greying of stale measurement boxes, the traffic view, the log file and the
// trend window. The window calls in after each timer-1 tick and whenever polling may have
// started or stopped; everything else is read from the window.
class MonitorViews : public QObject {
    Q_OBJECT
public:
    // Sets the menu bar on the window's layout and adds the strip at its end.
    MonitorViews(CMeterMonitorDlg& window, QBoxLayout* windowLayout);
    ~MonitorViews() override;

    // After a timer-1 tick: the lamp, the log row and the trend point.
    void PollTicked();
    // Timer 1 or the port may have changed.
    void Refresh();

    void OpenTraffic();
    void OpenTrend();
    // Starts logging to the file; false (after a message) when it cannot be opened.
    bool StartLog(const QString& path);
    void StopLog();
    bool Logging() const { return m_log.IsOpen(); }
    QString LogPath() const;

    const LinkStatus& Status() const { return m_status; }
    LinkStatusStrip* Strip() const { return m_strip; }
    QMenuBar* MenuBar() const { return m_menuBar; }
    // nullptr until first opened.
    TrafficView* Traffic() const;
    TrendWindow* Trend() const;
    SettingsStore& Settings() const { return *m_settings; }

private:
    void BuildMenu();
    void PickLogFile();
    void LogTick(const CsvTick& tick);
    void ShowGreyed(bool greyed);
    void ShowLogState();

    CMeterMonitorDlg& m_window;
    std::unique_ptr<SettingsStore> m_settings;
    QMenuBar* m_menuBar;
    LinkStatusStrip* m_strip;
    QAction* m_logStart = nullptr;
    QAction* m_logStop = nullptr;
    QPointer<TrafficView> m_traffic;
    QPointer<TrendWindow> m_trend;
    LinkStatus m_status;
    CsvLogFile m_log;
    std::optional<bool> m_greyed;
    // Catches what the tick's own ending changes (a port error closes the port).
    QTimer m_refreshLater;
};
